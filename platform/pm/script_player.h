// OS2_INPUT: plays a script of user actions against the PM, one action whenever every
// application thread is idle.
#pragma once

#include "display/input_script.h"
#include "exit_codes.h"

#include <chrono>
#include <string>
#include <vector>

namespace pm {

// How long a wait may go on while the program makes no progress (no window procedure is given
// a message): OS2_SCRIPT_TIMEOUT seconds, or this.
constexpr std::chrono::seconds DefaultScriptTimeout{20};
std::chrono::milliseconds ScriptTimeout();

void StartScriptPlayer(const std::string& path);

// Waits until every application thread is idle; false once limit passed with no progress, with
// busy naming the threads that were not idle.
bool WaitUntilIdle(std::chrono::milliseconds limit, std::string& busy);

// Runs one action; false with why set when it failed. Runs on a thread with a queue. Actions
// that reach a window procedure post to it, so that a procedure that opens a message box in
// answer does not hold up the player.
bool RunScriptAction(const display::ScriptAction& action, std::string& why);

// The id a script names by a word (ID_NEXT), from the names the program registered; false when
// none is registered under it.
bool ScriptNameToId(const std::string& name, int& id);

} // namespace pm
