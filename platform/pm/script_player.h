// OS2_INPUT: plays a script of user actions against the PM, one action whenever every
// application thread is idle.
#pragma once

#include "display/input_script.h"
#include "exit_codes.h"

#include <string>
#include <vector>

namespace pm {

void StartScriptPlayer(const std::string& path);

// Runs one action; false with why set when it failed. Runs on a thread with a queue.
bool RunScriptAction(const display::ScriptAction& action, std::string& why);

} // namespace pm
