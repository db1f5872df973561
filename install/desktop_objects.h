// The Workplace Shell objects the installer header names.
#pragma once

void CreateDesktopObjects();
