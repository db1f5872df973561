// Asks the system to restart through the DOS$ device.
#pragma once

// The result is not examined: a device that cannot be opened means no restart and no message.
void RequestRestart();
