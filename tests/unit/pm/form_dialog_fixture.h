// A fixture holding the form dialog of test_dialogs.rc, loaded on this thread's own queue.
#pragma once

#include "os2_pm.h"
#include "test_ids.h"

#include <gtest/gtest.h>

class FormDialogTest : public ::testing::Test {
protected:
    explicit FormDialogTest(PFNWP dialogProc = WinDefDlgProc) : proc(dialogProc) {}
    void SetUp() override {
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, proc, 0, DLG_FORM, nullptr);
        ASSERT_NE(dlg, 0u);
    }
    void TearDown() override {
        WinDestroyWindow(dlg);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
    HAB hab = 0;
    HMQ hmq = 0;
    HWND dlg = 0;

private:
    PFNWP proc;
};
