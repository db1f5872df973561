// pmdemo: one dialog with every control the installer uses, to look at and to try, in a
// window (OS2_DISPLAY=sdl) or headless with a script (OS2_INPUT). Prints what was chosen and
// exits with the dialog's result.
#include "os2_pm.h"
#include "pm/desktop.h"
#include "pmdemo_ids.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace {

// FillNotes imports this text in 64-byte pieces, and its CR LF pairs are the line ends the
// multi-line edit receives.
const char* const Notes =
    "This multi-line edit is read-only. Its text was imported in pieces of 64 bytes through "
    "a transfer buffer, as the installer imports its licence text.\r\n\r\n"
    "Lines end with CR LF; long lines wrap at word boundaries. Use the scroll bar or the "
    "arrow keys to read on.\r\n\r\n1. Express installs into C:\\ORV.\r\n2. Custom asks for a "
    "directory.\r\n3. Reboot now restarts the machine when the installation is over.";

// Every status text goes to the single ID_STATUS item, which main reads back after the dialog
// ends.
void SetStatus(HWND dlg, const std::string& text) {
    WinSetDlgItemText(dlg, ID_STATUS, text.c_str());
}

// Appends three rows in order, then selects row 0, so the drive box starts on the first row.
void FillDrives(HWND dlg) {
    const char* rows[] = {"Drive C: 500 megabytes free.", "Drive D: 1200 megabytes free.",
                          "Drive E: 35 megabytes free."};
    for (const char* r : rows)
        WinSendDlgItemMsg(dlg, ID_DRIVES, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(r));
    WinSendDlgItemMsg(dlg, ID_DRIVES, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
}

void FillAdapters(HWND dlg) {
    const char* rows[] = {"Kelvane K2 Pro",    "Kelvane K2",        "Kelvane K1 Ultra",
                          "Kelvane K1",        "Oravel 3D Prime",   "Oravel 3D",
                          "Oravel 2D Plus",    "Oravel 2D",         "Generic VGA",
                          "Generic SVGA 1 MB", "Generic SVGA 2 MB", "Generic SVGA 4 MB"};
    for (const char* r : rows)
        WinSendDlgItemMsg(dlg, ID_ADAPTERS, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(r));
    // Row 1, the second row, starts selected, so ItemText reports it when the user picks nothing
    // else.
    WinSendDlgItemMsg(dlg, ID_ADAPTERS, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
}

std::string ItemText(HWND dlg, ULONG id) {
    // LM_QUERYSELECTION with LIT_FIRST gives the first selected index, or a negative value when
    // nothing is selected; in that case the buffer stays empty and an empty string comes back.
    SHORT i = SHORT1FROMMR(
        WinSendDlgItemMsg(dlg, id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
    char buf[128] = "";
    // The item's text is cut to fit the 128-byte buffer, whose size is passed together with the
    // index.
    if (i >= 0) WinSendDlgItemMsg(dlg, id, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), buf);
    return buf;
}

void FillDirectories(HWND dlg) {
    // Two column descriptions are allocated as a chain linked by pNextFieldInfo. The first column
    // shows each record's hptrIcon and the second its pszName, and offsetof locates each field in
    // the record.
    HWND cnr = WinWindowFromID(dlg, ID_DIRS);
    auto* fi = static_cast<PFIELDINFO>(
        PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(2), nullptr)));
    if (!fi) return;
    fi->flData = CFA_BITMAPORICON | CFA_CENTER | CFA_SEPARATOR | CFA_HORZSEPARATOR;
    fi->flTitle = CFA_CENTER | CFA_FITITLEREADONLY;
    fi->pTitleData = const_cast<char*>("Icon");
    fi->offStruct = offsetof(RECORDCORE, hptrIcon);
    PFIELDINFO name = fi->pNextFieldInfo;
    name->flData = CFA_STRING | CFA_LEFT | CFA_HORZSEPARATOR;
    name->flTitle = CFA_LEFT | CFA_FITITLEREADONLY;
    name->pTitleData = const_cast<char*>("Name");
    name->offStruct = offsetof(RECORDCORE, pszName);
    // Both columns go in at once, ahead of any other column, and the container is redrawn.
    FIELDINFOINSERT fii{sizeof fii, reinterpret_cast<PFIELDINFO>(CMA_FIRST), TRUE, 2};
    WinSendMsg(cnr, CM_INSERTDETAILFIELDINFO, fi, &fii);
    CNRINFO ci{};
    ci.cb = sizeof ci;
    // Sets the details view with small icons and column titles; only the attributes named in the
    // CMA flags of this call change.
    ci.flWindowAttr = CV_DETAIL | CV_MINI | CA_DETAILSVIEWTITLES;
    ci.slBitmapOrIcon = {15, 15};
    WinSendMsg(cnr, CM_SETCNRINFO, &ci, MPFROMLONG(CMA_FLWINDOWATTR | CMA_SLBITMAPORICON));
    // These are static because the records keep pointers to the strings after this function
    // returns.
    static char names[][8] = {"..", "OS2", "APPS", "MPTN", "TCPIP", "DESKTOP"};
    constexpr USHORT count = sizeof names / sizeof names[0];
    // CM_ALLOCRECORD returns count records with no extra bytes, chained through preccNextRecord,
    // and the loop walks that chain giving each record one name.
    auto* recs = static_cast<PRECORDCORE>(
        PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCRECORD, MPFROMLONG(0), MPFROMSHORT(count))));
    HPOINTER folder = WinLoadPointer(HWND_DESKTOP, 0, PTR_FOLDER);
    PRECORDCORE r = recs;
    for (auto& n : names) {
        // The icon text, name and text all point at the same string.
        r->pszIcon = r->pszName = r->pszText = n;
        r->hptrIcon = folder;
        r = r->preccNextRecord;
    }
    // The six records go in as one chain at the end, placed on top, and the container is redrawn.
    RECORDINSERT ri{sizeof ri, reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP,
                    count};
    WinSendMsg(cnr, CM_INSERTRECORD, recs, &ri);
}

void FillNotes(HWND dlg) {
    HWND mle = WinWindowFromID(dlg, ID_NOTES);
    char buffer[64];
    // The buffer is registered once as the edit's transfer buffer, and each import copies n bytes
    // out of it.
    WinSendMsg(mle, MLM_SETIMPORTEXPORT, MPFROMP(buffer), MPFROMLONG(sizeof buffer));
    IPT ipt = -1;
    std::string text = Notes;
    // The text goes in pieces of at most 64 bytes, so a 130-byte text would go in as 64, 64 and 2
    // bytes; the same insertion point variable is passed to every import.
    for (std::size_t at = 0; at < text.size(); at += sizeof buffer) {
        std::size_t n = text.copy(buffer, sizeof buffer, at);
        WinSendMsg(mle, MLM_IMPORT, MPFROMP(&ipt), MPFROMLONG(n));
    }
}

void SetProgress(HWND dlg, int done, int total) {
    HWND slider = WinWindowFromID(dlg, ID_PROGRESS);
    // The high half of the reply is taken as the arm's range length, and the arm is placed at the
    // share done of that length.
    int length = SHORT2FROMMR(WinSendMsg(
        slider, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), nullptr));
    // Example: a length of 90 with done 1 and total 3 gives pos 30, and a total of 0 gives 0.
    int pos = total ? static_cast<int>(length * (static_cast<double>(done) / total)) : 0;
    WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE),
               MPFROMSHORT(pos - 1));
}

// Returns the drive box's entry-field text, at most 127 characters, which is the chosen or typed
// row.
std::string DriveText(HWND dlg) {
    char buf[128] = "";
    WinQueryDlgItemText(dlg, ID_DRIVES, sizeof buf, buf);
    return buf;
}

MRESULT EXPENTRY DemoProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        // Express is checked and the progress is set to 1 of 3 to match it.
        WinCheckButton(hwnd, ID_FAST, 1);
        // The limit is 400 characters, which main's 401-byte name buffer holds together with its
        // terminator.
        WinSendDlgItemMsg(hwnd, ID_NAME, EM_SETTEXTLIMIT, MPFROMSHORT(400), nullptr);
        FillDrives(hwnd);
        FillAdapters(hwnd);
        FillDirectories(hwnd);
        FillNotes(hwnd);
        SetProgress(hwnd, 1, 3);
        WinSendMsg(hwnd, WM_SETICON, MPFROMLONG(WinLoadPointer(HWND_DESKTOP, 0, PTR_FOLDER)),
                   nullptr);
        SWP swp;
        WinQueryWindowPos(hwnd, &swp);
        // Centres the dialog from its own size, then shows and activates it; the size is kept
        // because SWP_SIZE is not given.
        WinSetWindowPos(hwnd, HWND_TOP, (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - swp.cx) / 2,
                        (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - swp.cy) / 2, 0, 0,
                        SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
        SetStatus(hwnd, "Ready.");
        // FALSE tells PM that the procedure did not set the focus itself.
        return MRFROMLONG(FALSE);
    }
    case WM_CONTROL:
        // The low half of mp1 is the control ID, and the high half is the notification code.
        switch (SHORT1FROMMP(mp1)) {
        case ID_DRIVES:
            // Every change to the entry field's text shows the new drive text in the status line.
            if (SHORT2FROMMP(mp1) == CBN_EFCHANGE) SetStatus(hwnd, "Drive: " + DriveText(hwnd));
            break;
        case ID_DIRS:
            if (SHORT2FROMMP(mp1) == CN_ENTER) {
                auto* nre = static_cast<PNOTIFYRECORDENTER>(PVOIDFROMMP(mp2));
                if (nre && nre->pRecord)
                    SetStatus(hwnd, std::string("Entered ") + nre->pRecord->pszName);
            }
            break;
        case ID_USEPROXY:
            // The proxy field is usable only while the check box is ticked.
            if (SHORT2FROMMP(mp1) == BN_CLICKED)
                WinEnableWindow(WinWindowFromID(hwnd, ID_PROXY),
                                WinQueryButtonCheckstate(hwnd, ID_USEPROXY));
            break;
        case ID_ADAPTERS:
            if (SHORT2FROMMP(mp1) == LN_SELECT)
                SetStatus(hwnd, "Adapter: " + ItemText(hwnd, ID_ADAPTERS));
            break;
        case ID_FAST:
        case ID_CAREFUL:
        case ID_REPAIR:
            // The step is the clicked button's distance from ID_FAST plus one, so ID_FAST gives 1
            // of 3.
            SetProgress(hwnd, SHORT1FROMMP(mp1) - ID_FAST + 1, 3);
            break;
        }
        // Every WM_CONTROL ends here, whether it was handled or not.
        return nullptr;
    case WM_COMMAND:
        // ID_ASK is answered with a system-modal Yes/No box and leaves the dialog open. Other
        // commands, such as OK and Cancel, go to WinDefDlgProc, which dismisses the dialog with
        // that command's ID.
        if (SHORT1FROMMP(mp1) == ID_ASK) {
            ULONG answer = WinMessageBox(
                HWND_DESKTOP, HWND_DESKTOP,
                "Do you wish to delete the files that were already copied?", "PM controls", 0,
                MB_YESNO | MB_INFORMATION | MB_SYSTEMMODAL | MB_MOVEABLE);
            SetStatus(hwnd, answer == MBID_YES ? "Answer: Yes" : "Answer: No");
            return nullptr;
        }
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

constexpr const char* kUsage =
    "Usage: pmdemo [--help | --version]\n"
    "\n"
    "Opens one dialog with every control the installer uses, to look at and to try. Prints\n"
    "what was chosen (result, name, proxy, mode, reboot, drive, adapter, status) and exits with\n"
    "the dialog's result: 1 for OK, 2 for Cancel, 3 when the dialog cannot be made.\n"
    "\n"
    "Environment:\n"
    "  OS2_DISPLAY=sdl       show it in a window (headless: no window, with a script)\n"
    "  OS2_INPUT=FILE        play an input script of user actions (docs/scripts.md)\n"
    "  OS2_MACHINE=FOLDER    the machine it runs on (docs/machine.md)\n";

// -1 when no argument asks for usage or version; otherwise the exit code.
int AnswerOptions(int argc, char* argv[]) {
    // Only the first argument is examined: help or version returns 0, anything else returns 2, and
    // no arguments gives -1, so main opens the dialog.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "/?" || arg == "-?") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::puts("pmdemo (kvinst) 1.0");
            return 0;
        }
        std::fprintf(stderr, "pmdemo: unknown option %s (pmdemo --help lists them)\n", argv[i]);
        return 2;
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    // Any code of 0 or more from option handling ends the program before PM is started.
    if (const int code = AnswerOptions(argc, argv); code >= 0) return code;
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, DemoProc, 0, DLG_DEMO, nullptr);
    if (!dlg) {
        std::fprintf(stderr, "pmdemo: the dialog could not be created\n");
        return 3;
    }
    // Runs the modal loop until the dialog is dismissed, and returns the ID it was dismissed with:
    // 1 for OK and 2 for Cancel, as the usage text states.
    ULONG result = WinProcessDlg(dlg);
    char name[401] = "";
    // The dialog still exists after WinProcessDlg, so its controls can be read; WinDestroyWindow
    // comes only after the last read.
    WinQueryDlgItemText(dlg, ID_NAME, sizeof name, name);
    char proxy[401] = "";
    // A disabled proxy field, one whose check box is not ticked, leaves the printed proxy empty.
    if (WinIsWindowEnabled(WinWindowFromID(dlg, ID_PROXY)))
        WinQueryDlgItemText(dlg, ID_PROXY, sizeof proxy, proxy);
    // The first checked button of Express and Custom decides the mode, and with neither checked it
    // is repair.
    const char* mode = WinQueryButtonCheckstate(dlg, ID_FAST)      ? "express"
                       : WinQueryButtonCheckstate(dlg, ID_CAREFUL) ? "custom"
                                                                   : "repair";
    char status[128] = "";
    WinQueryDlgItemText(dlg, ID_STATUS, sizeof status, status);
    std::printf("result %lu\nname %s\nproxy %s\nmode %s\nreboot %lu\ndrive %s\nadapter %s\n"
                "status %s\n",
                static_cast<unsigned long>(result), name, proxy, mode,
                static_cast<unsigned long>(WinQueryButtonCheckstate(dlg, ID_REBOOT)),
                DriveText(dlg).c_str(), ItemText(dlg, ID_ADAPTERS).c_str(), status);
    // Flushed so that the lines are out before the window, queue and anchor are torn down.
    std::fflush(stdout);
    WinDestroyWindow(dlg);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return static_cast<int>(result);
}
