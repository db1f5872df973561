// Script actions as a person would do them: a click opens a drop-down list, and a click or
// typing aimed at a control nobody could reach fails, naming the control.
#include "form_dialog_fixture.h"
#include "no_display.h"
#include "os2_pm.h"
#include "pm/script_player.h"
#include "test_ids.h"

#include <gtest/gtest.h>

namespace {

class ScriptAction : public FormDialogTest {
protected:
    bool Run(const std::string& line, std::string& why) {
        display::ScriptAction a;
        std::string error;
        EXPECT_TRUE(display::ParseScriptLine(line, 1, a, error)) << error;
        bool ok = pm::RunScriptAction(a, why);
        QMSG q;
        while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &q);
        return ok;
    }
};

TEST_F(ScriptAction, ClickOpensADropDownList) {
    std::string why;
    // A click on the combo box must both show its list and move focus there.
    ASSERT_TRUE(Run("click " + std::to_string(ID_LIST), why)) << why;
    EXPECT_TRUE(LONGFROMMR(WinSendDlgItemMsg(dlg, ID_LIST, CBM_ISLISTSHOWING, nullptr, nullptr)));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, ID_LIST));
}

// Each control is made unreachable a different way: disabled, hidden, disabled again for typing,
// and moved under HWND_OBJECT, which the player reports as hidden.
TEST_F(ScriptAction, UnreachableControlsFailTheScript) {
    WinEnableWindow(WinWindowFromID(dlg, DID_OK), FALSE);
    WinShowWindow(WinWindowFromID(dlg, ID_CHECK), FALSE);
    WinEnableWindow(WinWindowFromID(dlg, ID_NAME), FALSE);
    WinSetParent(WinWindowFromID(dlg, ID_RADIO_A), HWND_OBJECT, FALSE);
    struct {
        std::string line, why;
    } cases[] = {
        {"click 1", "control 1 is disabled"},
        {"click 505", "control 505 is hidden"},
        {"type 501 \"C:\\ORV\"", "control 501 is disabled"},
        {"click 502", "control 502 is hidden"},
    };
    for (auto& c : cases) {
        std::string why;
        EXPECT_FALSE(Run(c.line, why)) << c.line;
        EXPECT_EQ(why, c.why) << c.line;
    }
    // The failed actions must have left no trace: no text typed and the box still unchecked.
    char buf[32];
    WinQueryDlgItemText(dlg, ID_NAME, sizeof buf, buf);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_CHECK), 0u);
}

} // namespace
