// Controls: drop-down list, slider arithmetic, multi-line edit import, entry field typing.
#include "form_dialog_fixture.h"
#include "no_display.h"
#include "os2_pm.h"
#include "test_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A plain window procedure cannot reach the fixture, so the notifications go through this pointer;
// it is null outside a test, and messages then go unrecorded.
std::vector<std::pair<USHORT, USHORT>>* notes = nullptr;
// Filled only for CN_ENTER notifications; cleared in each SetUp.
std::vector<std::string> entered; // the record each CN_ENTER named

// Records the control id and notification code from mp1 of each WM_CONTROL; for CN_ENTER, mp2
// points to the record details, and a missing record or name is logged as "(no record)".
MRESULT EXPENTRY RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CONTROL && notes) {
        notes->push_back({SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)});
        if (SHORT2FROMMP(mp1) == CN_ENTER) {
            auto* nre = static_cast<PNOTIFYRECORDENTER>(PVOIDFROMMP(mp2));
            entered.push_back(nre && nre->pRecord && nre->pRecord->pszName ? nre->pRecord->pszName
                                                                           : "(no record)");
        }
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class Controls : public FormDialogTest {
protected:
    Controls() : FormDialogTest(RecordingProc) {}
    void SetUp() override {
        // Pointing notes at seen before the base SetUp also records notifications sent while the
        // dialog is being created.
        notes = &seen;
        entered.clear();
        FormDialogTest::SetUp();
    }
    void TearDown() override {
        FormDialogTest::TearDown();
        // Cleared after the dialog is gone so later messages cannot write into a destroyed vector.
        notes = nullptr;
    }
    MRESULT Send(ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2) {
        return WinSendDlgItemMsg(dlg, id, msg, mp1, mp2);
    }
    std::vector<std::pair<USHORT, USHORT>> seen;
};

TEST_F(Controls, DropDownListInsertsSelectsAndReportsTheSelection) {
    Send(ID_LIST, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("Drive C: 500 megabytes free."));
    Send(ID_LIST, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("Drive D: 20 megabytes free."));
    EXPECT_EQ(WinQueryLboxSelectedItem(WinWindowFromID(dlg, ID_LIST)), LIT_NONE);
    Send(ID_LIST, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    EXPECT_EQ(WinQueryLboxSelectedItem(WinWindowFromID(dlg, ID_LIST)), 1);
    char buf[64];
    // The query returns the text length, 27 characters, and copies the text into buf.
    EXPECT_EQ(SHORT1FROMMR(Send(ID_LIST, LM_QUERYITEMTEXT, MPFROM2SHORT(1, sizeof buf), buf)), 27);
    EXPECT_STREQ(buf, "Drive D: 20 megabytes free.");
    WinQueryDlgItemText(dlg, ID_LIST, sizeof buf, buf);
    EXPECT_STREQ(buf, "Drive D: 20 megabytes free.");
    ASSERT_FALSE(seen.empty());
    // Selecting an item reports it to the owner as an entry-field change, the last notification
    // seen.
    EXPECT_EQ(seen.back(), (std::pair<USHORT, USHORT>{ID_LIST, CBN_EFCHANGE}));
    seen.clear();
    Send(ID_LIST, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE)); // no change, no report
    EXPECT_TRUE(seen.empty());
}

// The slider's shaft length in pixels serves as the range the test positions the arm against.
TEST_F(Controls, SliderReportsShaftLengthAndTakesArmPositionsInPixels) {
    HWND slider = WinWindowFromID(dlg, ID_SLIDER);
    MRESULT dims = WinSendMsg(slider, SLM_QUERYSLIDERINFO,
                              MPFROM2SHORT(SMA_SHAFTDIMENSIONS, SMA_RANGEVALUE), nullptr);
    int length = SHORT1FROMMR(dims);
    ASSERT_GT(length, 10);
    struct Case {
        int done, total;
    };
    for (Case c : {Case{0, 0}, Case{1, 3}, Case{3, 3}, Case{2, 7}}) {
        // The arm position is the done fraction of the shaft, truncated: with a 100-pixel shaft, 1
        // of 3 gives 33; a zero total gives 0.
        int pos = c.total ? static_cast<int>(length * (static_cast<double>(c.done) / c.total)) : 0;
        // Setting pos - 1 makes the zero case -1, so the readback must keep the sign through the
        // SHORT cast.
        WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE),
                   MPFROMSHORT(pos - 1));
        MRESULT info = WinSendMsg(slider, SLM_QUERYSLIDERINFO,
                                  MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), nullptr);
        EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(info)), pos - 1);
        // The high half of the reply carries the shaft length, unchanged by moving the arm.
        EXPECT_EQ(SHORT2FROMMR(info), length);
    }
}

TEST_F(Controls, MleImportInPiecesKeepsTheTextWhole) {
    std::string text;
    // The licence text grows past 5000 characters, so it is imported in several 1024-byte pieces
    // with a partial last one.
    for (int i = 0; text.size() < 5000; ++i)
        text += "Line " + std::to_string(i) + " of the licence.\r\n";
    HWND mle = WinWindowFromID(dlg, ID_MLE);
    char buffer[1024];
    // The import buffer is registered once; each round refills it before MLM_IMPORT reads from it.
    WinSendMsg(mle, MLM_SETIMPORTEXPORT, MPFROMP(buffer), MPFROMLONG(sizeof buffer));
    IPT ipt = -1;
    for (std::size_t at = 0; at < text.size(); at += sizeof buffer) {
        std::size_t n = std::min(sizeof buffer, text.size() - at);
        text.copy(buffer, n, at);
        // Each import reports the number of bytes it took, which must be the whole piece.
        EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_IMPORT, MPFROMP(&ipt), MPFROMLONG(n))), n);
    }
    // The insertion point advances with each piece, ending at the text's full length.
    EXPECT_EQ(ipt, static_cast<IPT>(text.size()));
    // One extra byte holds the terminator written by the query; pop_back drops it before the
    // comparison.
    std::string back(WinQueryWindowTextLength(mle) + 1, '\0');
    WinQueryWindowText(mle, static_cast<LONG>(back.size()), back.data());
    back.pop_back();
    EXPECT_EQ(back, text);
}

TEST_F(Controls, EntryFieldTypingHonoursTheTextLimit) {
    HWND ef = WinWindowFromID(dlg, ID_NAME);
    Send(ID_NAME, EM_SETTEXTLIMIT, MPFROMSHORT(5), nullptr);
    WinSetWindowText(ef, "");
    // With a limit of 5, only ABCDE is kept of the seven typed characters, and the backspace
    // leaves ABCD.
    for (char ch : std::string("ABCDEFG"))
        WinSendMsg(ef, WM_CHAR, MPFROMSH2CH(KC_CHAR, 1, 0), MPFROM2SHORT(ch, 0));
    WinSendMsg(ef, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, VK_BACKSPACE));
    char buf[16];
    WinQueryWindowText(ef, sizeof buf, buf);
    EXPECT_STREQ(buf, "ABCD");
}

TEST_F(Controls, ContainerRowEnteredByDoubleClickReportsTheRecord) {
    HWND cnr = WinCreateWindow(dlg, WC_CONTAINER, "", WS_VISIBLE | CCS_SINGLESEL, 5, 5, 150, 100,
                               dlg, HWND_TOP, 600, nullptr, nullptr);
    ASSERT_NE(cnr, 0u);
    // One detail column is allocated and pointed at pszName, so each row shows its record's name
    // as a string.
    auto* fi = static_cast<PFIELDINFO>(
        PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(1), nullptr)));
    ASSERT_NE(fi, nullptr);
    fi->flData = CFA_STRING;
    fi->offStruct = offsetof(RECORDCORE, pszName);
    // The column goes in at the end, the container is invalidated, and one column is inserted.
    FIELDINFOINSERT fii{sizeof fii, reinterpret_cast<PFIELDINFO>(CMA_END), TRUE, 1};
    EXPECT_EQ(LONGFROMMR(WinSendMsg(cnr, CM_INSERTDETAILFIELDINFO, fi, &fii)), 1u);
    CNRINFO ci{};
    ci.flWindowAttr = CV_DETAIL;
    WinSendMsg(cnr, CM_SETCNRINFO, &ci, MPFROMLONG(CMA_FLWINDOWATTR));
    const char* names[] = {"..", "OS2", "APPS"};
    auto* recs = static_cast<PRECORDCORE>(
        PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCRECORD, MPFROMLONG(0), MPFROMSHORT(3))));
    PRECORDCORE r = recs;
    for (const char* n : names) {
        r->pszName = r->pszIcon = r->pszText = const_cast<PSZ>(n);
        r = r->preccNextRecord;
    }
    // The records go in at the end with no parent, on top in z-order and with invalidation, three
    // in all.
    RECORDINSERT ri{sizeof ri, reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP, 3};
    EXPECT_EQ(LONGFROMMR(WinSendMsg(cnr, CM_INSERTRECORD, recs, &ri)), 3u);
    // Find the second row by clicking down the list until it is selected.
    for (LONG y = 95; y > 0; --y) {
        WinSendMsg(cnr, WM_BUTTON1DBLCLK, MPFROM2SHORT(10, y), nullptr);
        auto* sel = static_cast<PRECORDCORE>(PVOIDFROMMR(WinSendMsg(
            cnr, CM_QUERYRECORDEMPHASIS, MPFROMLONG(CMA_FIRST), MPFROMSHORT(CRA_SELECTED))));
        if (sel && std::string(sel->pszName) == "OS2") break;
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (std::pair<USHORT, USHORT>{600, CN_ENTER}));
    // Each double click reported the row under it: the first row the clicks met going down,
    // then the second, the one that ended the search.
    ASSERT_FALSE(entered.empty());
    // The first row met going down is "..", and the search stops on OS2, so those two are the only
    // names reported.
    EXPECT_EQ(entered.front(), "..");
    EXPECT_EQ(entered.back(), "OS2");
    for (const std::string& name : entered)
        EXPECT_TRUE(name == ".." || name == "OS2") << name;
    // A null record array with count 0 removes and frees every record; the reply is the number
    // left, 0.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(cnr, CM_REMOVERECORD, nullptr,
                                    MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE))),
              0u);
}

} // namespace
