/*
 * Tests the input script language: one action per line, a verb, then a dialog or control id given
 * as a number or a name, and text in double quotes with "" for a literal quote. ParseScriptLine
 * fills one ScriptAction and reports an error string. ParseScript reads a whole stream and returns
 * nothing at all once any line fails, with a message naming that line. FormatScriptAction writes
 * the canonical line that ScriptRecorder puts in its file, and each parsed action is formatted and
 * parsed again to prove the round trip.
 */
#include "display/backend.h"
#include "display/input_script.h"
#include "display/script_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using display::ScriptAction;

namespace {

// One row of the parse table: the source line and the fields ParseScriptLine must set, with zero
// or empty for fields the verb does not use.
struct LineCase {
    const char* line;
    ScriptAction::Verb verb;
    int id;
    std::string text;
    int index;
    int key;
};

TEST(InputScript, ParsesEachActionForm) {
    // '#' starts a comment only outside quotes. "select 368 #1" picks a row by index rather than
    // by text. Key names match without regard to case but are stored in one spelling, so "escape"
    // becomes "Escape".
    const LineCase cases[] = {
        {"wait 331", ScriptAction::Wait, 331, "", 0, 0},
        {"  wait   msgbox  ", ScriptAction::WaitMsgBox, 0, "", 0, 0},
        {"expect text 349 \"Software Licence Agreement\"", ScriptAction::ExpectText, 349,
         "Software Licence Agreement", 0, 0},
        {"expect msgbox \"Say \"\"yes\"\" # not a comment\"", ScriptAction::ExpectMsgBox, 0,
         "Say \"yes\" # not a comment", 0, 0},
        {"expect checked 362", ScriptAction::ExpectChecked, 362, "", 0, 0},
        {"expect unchecked 363", ScriptAction::ExpectUnchecked, 363, "", 0, 0},
        {"expect enabled 370", ScriptAction::ExpectEnabled, 370, "", 0, 0},
        {"expect disabled 370 # greyed until the box is ticked", ScriptAction::ExpectDisabled, 370,
         "", 0, 0},
        {"click 361", ScriptAction::Click, 361, "", 0, 0},
        {"type 367 \"E:\\APPS\\\"", ScriptAction::Type, 367, "E:\\APPS\\", 0, 0},
        {"type 367 \"\"", ScriptAction::Type, 367, "", 0, 0},
        {"select 368 \"Drive D: 500 megabytes free.\"", ScriptAction::Select, 368,
         "Drive D: 500 megabytes free.", 0, 0},
        {"select 368 #1", ScriptAction::SelectIndex, 368, "", 1, 0},
        {"select 368 #0 # first row", ScriptAction::SelectIndex, 368, "", 0, 0},
        {"enter 366 \"..\"", ScriptAction::Enter, 366, "..", 0, 0},
        {"key Enter", ScriptAction::Key, 0, "Enter", 0, display::VkNewline},
        {"key escape", ScriptAction::Key, 0, "Escape", 0, display::VkEsc},
        {"key Tab", ScriptAction::Key, 0, "Tab", 0, display::VkTab},
        {"key Space", ScriptAction::Key, 0, "Space", 0, display::VkSpace},
        {"answer Yes", ScriptAction::Answer, 0, "Yes", 0, 0},
        {"answer \"Don't know\"", ScriptAction::Answer, 0, "Don't know", 0, 0},
        {"close", ScriptAction::Close, 0, "", 0, 0},
        {"screenshot page1.png", ScriptAction::Screenshot, 0, "page1.png", 0, 0},
        // UTF-8 in the script becomes code page 850, the system's texts.
        {"expect text 5 \"Grüße\"", ScriptAction::ExpectText, 5,
         "Gr\x81\xE1"
         "e",
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptAction a;
        std::string error;
        // The line number 7 is passed in and must come back in a.line; the error text is only
        // streamed when parsing fails.
        ASSERT_TRUE(display::ParseScriptLine(c.line, 7, a, error)) << error;
        EXPECT_EQ(a.line, 7);
        EXPECT_EQ(a.verb, c.verb);
        EXPECT_EQ(a.id, c.id);
        EXPECT_EQ(a.text, c.text);
        EXPECT_EQ(a.index, c.index);
        EXPECT_EQ(a.key, c.key);
        // What the recorder writes reads back as the same action.
        ScriptAction back;
        // The canonical text may differ from c.line, since spaces and comments are dropped, but it
        // must parse back to the same fields.
        ASSERT_TRUE(display::ParseScriptLine(display::FormatScriptAction(a), 7, back, error))
            << display::FormatScriptAction(a) << ": " << error;
        EXPECT_EQ(back.verb, a.verb);
        EXPECT_EQ(back.id, a.id);
        EXPECT_EQ(back.text, a.text);
        EXPECT_EQ(back.index, a.index);
        EXPECT_EQ(back.key, a.key);
    }
}

TEST(InputScript, FormatsCanonicalLines) {
    ScriptAction a;
    a.verb = ScriptAction::Type;
    a.id = 367;
    // 0x81 is a code page 850 byte; the formatter writes it as UTF-8 'ü' and doubles each embedded
    // quote.
    a.text = "say \"hi\" \x81";
    EXPECT_EQ(display::FormatScriptAction(a), "type 367 \"say \"\"hi\"\" ü\"");
    a.verb = ScriptAction::Answer;
    a.text = "No";
    // A one-word answer is written without quotes; the parse table shows that the quoted form is
    // also accepted.
    EXPECT_EQ(display::FormatScriptAction(a), "answer No");
}

TEST(InputScript, ErrorsNameTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"jump 3", "line 2: unknown action 'jump'"},
        {"wait", "line 2: expected a dialog id or 'msgbox' after 'wait'"},
        {"wait 3a", "line 2: expected a dialog id after 'wait', found '3a'"},
        {"click ID-NEXT", "line 2: expected a control id after 'click', found 'ID-NEXT'"},
        {"key Alt+Hyper", "line 2: unknown key 'Alt+Hyper'"},
        {"key Meta+F4", "line 2: unknown key 'Meta+F4'"},
        {"key Alt+", "line 2: unknown key 'Alt+'"},
        {"exit now", "line 2: unexpected 'now' at the end of the line"},
        // The program has ended at an 'exit': the "close" after it could never be played.
        {"exit", "line 3: nothing can follow 'exit' (line 2)"},
        {"click", "line 2: expected a control id after 'click'"},
        {"type 367 E:\\APPS", "line 2: expected a text in double quotes"},
        {"type 367 \"open", "line 2: the quoted text is not closed"},
        {"expect text 349 \"a\"b", "line 2: unexpected text after the closing quote"},
        {"expect sorted 3", "line 2: unknown expectation 'expect sorted'"},
        {"key Hyper", "line 2: unknown key 'Hyper'"},
        {"close now", "line 2: unexpected 'now' at the end of the line"},
        {"select 368 #x", "line 2: expected a text in double quotes"},
    };
    for (const auto& [line, message] : cases) {
        std::istringstream in(std::string("wait 331\n") + line + "\nclose\n");
        std::string error;
        auto actions = display::ParseScript(in, error);
        EXPECT_TRUE(actions.empty()) << line;
        EXPECT_EQ(error, message) << line;
    }
}

TEST(InputScript, SkipsCommentsAndBlankLines) {
    std::istringstream in("# unattended install\n\nwait 331   # licence\r\n  \nclick 361\n");
    std::string error;
    auto actions = display::ParseScript(in, error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].line, 3);
    EXPECT_EQ(actions[1].verb, ScriptAction::Click);
    EXPECT_EQ(actions[1].line, 5);
}

// Keys with modifiers, ids by name, and the end of the program: each reads back as written.
TEST(InputScript, ChordsNamesAndExit) {
    // Modifiers are written with Ctrl first whatever their input order. F4 is expected as VkF1 +
    // 3, so this relies on the function key codes being consecutive.
    struct Case {
        const char* line;
        const char* canonical;
        ScriptAction::Verb verb;
        int key;
        unsigned modifiers;
        std::string idName;
    } cases[] = {
        {"key Alt+F4", "key Alt+F4", ScriptAction::Key, display::VkF1 + 3, display::ModAlt, ""},
        {"key shift+ctrl+tab", "key Ctrl+Shift+Tab", ScriptAction::Key, display::VkTab,
         display::ModCtrl | display::ModShift, ""},
        {"key Ctrl+Alt+Delete", "key Ctrl+Alt+Delete", ScriptAction::Key, display::VkDelete,
         display::ModCtrl | display::ModAlt, ""},
        {"click ID_NEXT", "click ID_NEXT", ScriptAction::Click, 0, 0, "ID_NEXT"},
        {"wait DLG_LICENCE", "wait DLG_LICENCE", ScriptAction::Wait, 0, 0, "DLG_LICENCE"},
        {"expect text ID_DESTINATION \"C:\\ORV\"", "expect text ID_DESTINATION \"C:\\ORV\"",
         ScriptAction::ExpectText, 0, 0, "ID_DESTINATION"},
        {"select ID_DRIVES #0", "select ID_DRIVES #0", ScriptAction::SelectIndex, 0, 0,
         "ID_DRIVES"},
        {"exit # the last page ends the program", "exit", ScriptAction::Exit, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptAction a;
        std::string error;
        ASSERT_TRUE(display::ParseScriptLine(c.line, 1, a, error)) << error;
        EXPECT_EQ(a.verb, c.verb);
        EXPECT_EQ(a.key, c.key);
        EXPECT_EQ(a.modifiers, c.modifiers);
        EXPECT_EQ(a.idName, c.idName);
        // Names are not resolved while parsing: the name stays in idName and id stays 0.
        EXPECT_EQ(a.id, 0);
        EXPECT_EQ(display::FormatScriptAction(a), c.canonical);
    }
}

TEST(InputScript, ByteOrderMarkIsSkippedOnlyAtTheStart) {
    // The UTF-8 byte order mark is dropped only from the very first line. Later, it stays part of
    // the verb, and the error quotes it.
    std::istringstream in("\xEF\xBB\xBFwait 331\r\nclick 361\r\n");
    std::string error;
    auto actions = display::ParseScript(in, error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].id, 331);
    std::istringstream later("wait 331\n\xEF\xBB\xBF"
                             "click 361\n");
    EXPECT_TRUE(display::ParseScript(later, error).empty());
    EXPECT_EQ(error, "line 2: unknown action '\xEF\xBB\xBF"
                     "click'");
}

// A file without line ends (a device, a binary) stops at the cap instead of being read whole.
TEST(InputScript, LineLengthIsCapped) {
    // "# " plus MaxScriptLineLength - 2 'x' makes a line of exactly the cap, not counting the
    // newline, and it is accepted.
    std::string atCap = "# " + std::string(display::MaxScriptLineLength - 2, 'x') + "\nclose\n";
    std::istringstream fits(atCap);
    std::string error;
    EXPECT_EQ(display::ParseScript(fits, error).size(), 1u);
    EXPECT_EQ(error, "");
    // The overlong line has no newline at all. Reading must stop at the cap, and the message gives
    // that cap as 65536.
    std::istringstream over("close\n" + std::string(display::MaxScriptLineLength + 1, 'x'));
    EXPECT_TRUE(display::ParseScript(over, error).empty());
    EXPECT_EQ(error, "line 2: longer than 65536 bytes");
}

TEST(InputScript, RecordedFileReadsBack) {
    auto path = std::filesystem::path(KV_BINARY_DIR) / "display_recorder_test.txt";
    {
        display::ScriptRecorder rec(path);
        ASSERT_TRUE(rec.Ok());
        rec.Comment("recorded\nby a person");
        ScriptAction wait;
        wait.verb = ScriptAction::Wait;
        wait.id = 331;
        rec.Record(wait);
        ScriptAction type;
        type.verb = ScriptAction::Type;
        type.id = 367;
        type.text = "C:\\ORV \"x\"";
        rec.Record(type);
    }
    // The inner block ended the recorder's lifetime before the file is opened here.
    std::ifstream in(path);
    std::string error;
    auto actions = display::ParseScript(in, error);
    // The file is removed before the checks, so a failing assert leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(error, "");
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].line, 2);
    EXPECT_EQ(actions[0].id, 331);
    EXPECT_EQ(actions[1].text, "C:\\ORV \"x\"");
}

} // namespace
