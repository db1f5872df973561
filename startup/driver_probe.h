// Whether the product's display driver is running right now.
#pragma once

// 1 while a module named "ZIZORO.DLL" is loaded in the system, else 0.
int IsDriverLoaded();
