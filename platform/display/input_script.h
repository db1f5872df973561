// The input-script language of OS2_INPUT and OS2_RECORD: one action per line, '#' comments,
// texts in double quotes ("" stands for one quote, backslashes are literal).
//
//   wait 331 | wait msgbox | expect text 349 "..." | expect msgbox "..."
//   expect checked|unchecked|enabled|disabled ID | click ID | type ID "..."
//   select ID "..." | select ID #N | enter ID "..." | key [Shift+|Ctrl+|Alt+]NAME
//   answer TEXT | close | screenshot FILE | exit
// An ID is a number or a name the program registered for it (ID_NEXT).
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace display {

struct ScriptAction {
    int line = 0; // 1-based line in the script
    enum Verb {
        Wait,
        WaitMsgBox,
        ExpectText,
        ExpectMsgBox,
        ExpectChecked,
        ExpectUnchecked,
        ExpectEnabled,
        ExpectDisabled,
        Click,
        Type,
        Select,
        SelectIndex,
        Enter,
        Key,
        Answer,
        Close,
        Screenshot,
        Exit // the program is expected to end here
    } verb = Wait;
    int id = 0;             // dialog template id (Wait) or control id
    std::string idName;     // the id as the script named it, when by name (id is then 0)
    std::string text;       // code page 850 (converted from the script's UTF-8); Key: canonical key
                            // name; Screenshot: the file name as written
    int index = 0;          // SelectIndex: the 0-based row
    int key = 0;            // Key: the Vk* code
    unsigned modifiers = 0; // Key: Mod* bits held with it
};

// The longest script line read; a longer one is an error, not a reason to read on.
constexpr std::size_t MaxScriptLineLength = 64 * 1024;

// On error returns no actions and sets error to one line naming the script line. A UTF-8
// byte-order mark at the start is skipped.
std::vector<ScriptAction> ParseScript(std::istream& in, std::string& error);
// Parses one line: true with out filled for an action; false for a blank or comment line
// (error empty) or a faulty one (error set).
bool ParseScriptLine(std::string_view line, int lineNo, ScriptAction& out, std::string& error);

// The script line for an action (no newline), as ParseScript reads it back.
std::string FormatScriptAction(const ScriptAction& action);

// A key with its modifiers as a script writes it: "Alt+F4", "Enter". Parses "Ctrl+Shift+Tab"
// in any order and case; false for an unknown key or modifier.
std::string KeyChord(int vk, unsigned modifiers);
bool ParseKeyChord(std::string_view text, int& vk, unsigned& modifiers);

// Key names a script may use ("Enter", "Escape", "Tab", "Space", "Backtab", "Up", ...);
// case-insensitive. Returns 0 for an unknown name.
int KeyFromName(std::string_view name);
// The canonical name of a Vk* code, empty when scripts have no name for it.
std::string_view KeyName(int vk);

} // namespace display
