// OS2_INPUT: plays a script of user actions against the PM, one action whenever every
// application thread is idle.
#pragma once

#include "display/input_script.h"
#include "exit_codes.h"

#include <chrono>
#include <string>
#include <vector>

namespace pm {

// How long a wait, and the idle wait before each action, may take.
constexpr std::chrono::seconds ScriptTimeout{20};

void StartScriptPlayer(const std::string& path);

// Waits until every application thread is idle; false after limit, with busy naming the
// threads that were not.
bool WaitUntilIdle(std::chrono::milliseconds limit, std::string& busy);

// Runs one action; false with why set when it failed. Runs on a thread with a queue.
bool RunScriptAction(const display::ScriptAction& action, std::string& why);

} // namespace pm
