// OS2_INPUT: plays a script of user actions against the PM, one action whenever every
// application thread is idle.
#pragma once

#include "display/input_script.h"

#include <chrono>
#include <string>
#include <vector>

namespace pm {

// Exit codes of a scripted run.
constexpr int ExitScriptFailed = 70; // a wait or expect did not hold, or the program hung
constexpr int ExitNoInput = 71;      // the program waits for input the script does not give

// How long a wait, and the idle wait before each action, may take.
constexpr std::chrono::seconds ScriptTimeout{20};

void StartScriptPlayer(const std::string& path);

// Waits until every application thread is idle; false after limit, with busy naming the
// threads that were not.
bool WaitUntilIdle(std::chrono::milliseconds limit, std::string& busy);

// Runs one action; false with why set when it failed. Runs on a thread with a queue.
bool RunScriptAction(const display::ScriptAction& action, std::string& why);

} // namespace pm
