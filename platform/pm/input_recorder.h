// OS2_RECORD: what a person does, written as the script lines that replay it.
#pragma once

#include "pm_internal.h"

#include <string>

namespace pm {

// Opens the recording named by OS2_RECORD, if any; once, at start-up.
void OpenRecorderFromEnvironment();
bool Recording();

// A press and a release on the same control: "click", or "answer" in a message box.
// Controls that record their own result (drop-down lists, list boxes, containers, entry
// fields) are left out. The caller holds State().mutex.
void RecordClickLocked(HWND hwnd);
// A person's key (WM_CHAR) as its window takes it from the queue: editing keys and characters
// in an entry field become part of its "type", other keys a "key" line with the modifiers held
// ("key Alt+F4"). Mutex held.
void RecordKeyInputLocked(const QMSG& key);
// The wait for a dialog or message box that became active. The caller holds State().mutex.
void RecordWaitLocked(const Window* active);

// Controls report the outcome of a person's mouse: a row chosen in a list, a container row
// entered. Mutex not held. A list row is recorded by its text, unless the text holds a digit:
// such a row ("Drive C: 79152 megabytes free.") reads otherwise on another machine, so it is
// recorded by its index, with its text in a comment line before it.
void RecordSelect(HWND control, int index, const std::string& rowText);
void RecordEnter(HWND control, const std::string& rowText);
// The active window closed from its title bar. Mutex not held.
void RecordClose();

} // namespace pm
