// The resource compiler: statements, defaults of the control keywords, expressions and errors.
#include "rc_script.h"

#include "os2_pm.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Each call of Read writes its script and the files it refers to into a folder of its own, which
// is removed after every test.
class RcScript : public ::testing::Test {
protected:
    // The process id together with the test name keeps parallel runs, and the tests within one
    // run, from sharing or clearing each other's files.
    fs::path dir = fs::temp_directory_path() /
                   ("kv_rc_test_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    rc::ResourceScript Read(const std::string& text) {
        // ids.h supplies IDD as 330 and ID_OK through DID_OK, both of which the scripts use, and
        // pic.bmp is a two-byte file for the BITMAP statement. All three files are rewritten on
        // every call, so each case in a loop reads only its own script.
        std::ofstream(dir / "ids.h") << "#define IDD 330\n#define ID_OK (DID_OK)\n";
        std::ofstream(dir / "pic.bmp") << "BM";
        std::ofstream(dir / "t.rc") << text;
        return rc::ReadResourceScript(dir / "t.rc", {});
    }
};

TEST_F(RcScript, ParsesEveryPartOfADialog) {
    // The script covers doubled quotes, a hexadecimal width, NOT in a style, PRESPARAMS on both
    // the dialog and a control, CTLDATA, a trailing comment and a resource BITMAP.
    auto s = Read(R"(#include "ids.h"
BITMAP 316 "pic.bmp"
DLGTEMPLATE IDD LOADONCALL MOVEABLE DISCARDABLE
BEGIN
  DIALOG "Setup ""One""", IDD, 0, 0, 0x64, 50, WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU
         PRESPARAMS PP_FONTNAMESIZE, "9.WarpSans"
  BEGIN
    DEFPUSHBUTTON "~Yes", 265, 5, 5, 38, 12  // default button
    AUTORADIOBUTTON "A", 362, 5, 20, 40, 10, WS_GROUP | NOT WS_TABSTOP
    CONTROL "#316", 316, 1, 2, 3, 4, WC_STATIC, SS_BITMAP | WS_VISIBLE
            PRESPARAMS PP_FONTNAMESIZE, "9.WarpSans Bold"
    LISTBOX 9, 1, 1, 10, 10
    CONTROL "", 369, 1, 1, 50, 10, WC_SLIDER, SLS_HORIZONTAL | WS_VISIBLE
            CTLDATA 12, 0, 11, 0, 0, 0
    PUSHBUTTON "OK", ID_OK, 1, 1, 1, 1
  END
END
)");
    ASSERT_EQ(s.dialogs.size(), 1u);
    const auto& d = s.dialogs[0];
    EXPECT_EQ(d.id, 330u);
    EXPECT_EQ(d.title, "Setup \"One\"");
    EXPECT_EQ(d.cx, 100);
    // FCF_DLGBORDER is not written among the frame flags. It is expected anyway, next to the two
    // that are written, and the style gives FS_DLGBORDER.
    EXPECT_EQ(d.frameFlags & (FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER),
              FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER);
    EXPECT_EQ(d.font, "9.WarpSans");
    ASSERT_EQ(d.controls.size(), 6u);
    struct Expect {
        const char* cls;
        std::uint32_t id;
        std::uint32_t style;
    };
    // These are the keyword defaults. DEFPUSHBUTTON adds BS_DEFAULT, WS_TABSTOP and WS_VISIBLE;
    // NOT WS_TABSTOP removes the tab stop but keeps WS_VISIBLE; LISTBOX gets WS_TABSTOP and
    // WS_VISIBLE; CONTROL keeps only the style it writes; and ID_OK resolves through the macro to
    // DID_OK.
    const Expect expect[] = {
        {"#3", 265, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE},
        {"#3", 362, BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE},
        {"#5", 316, SS_BITMAP | WS_VISIBLE},
        {"#7", 9, WS_TABSTOP | WS_VISIBLE},
        {"#38", 369, SLS_HORIZONTAL | WS_VISIBLE},
        {"#3", DID_OK, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
    };
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(d.controls[i].className, expect[i].cls) << i;
        EXPECT_EQ(d.controls[i].id, expect[i].id) << i;
        EXPECT_EQ(d.controls[i].style, expect[i].style) << i;
    }
    EXPECT_EQ(d.controls[2].font, "9.WarpSans Bold");
    // The six CTLDATA values give 12 bytes, that is, two bytes for each value.
    EXPECT_EQ(d.controls[4].ctlData.size(), 12u);
    ASSERT_EQ(s.bitmaps.size(), 1u);
    EXPECT_EQ(s.bitmaps[0].id, 316u);
}

TEST_F(RcScript, FaultsNameTheLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"x\", 1, 0, 0, 1, 1\n BEGIN\n  BOGUS \"a\", 1, 1, 1, 1, "
         "1\n END\nEND\n",
         "t.rc:5: unknown control BOGUS"},
        {"BITMAP 3 \"missing.bmp\"\nDLGTEMPLATE 1 BEGIN DIALOG \"x\", 1, 0, 0, 1, 1, "
         "UNKNOWN_STYLE\n",
         "t.rc:2: unknown name UNKNOWN_STYLE"},
        {"POINTER 261 pic.bmp\n", "t.rc:1: text in double quotes expected"},
    };
    for (const Case& c : cases) {
        // Read must throw std::runtime_error. A normal return is recorded as a failure, and any
        // other exception type escapes the loop.
        try {
            Read(c.script);
            ADD_FAILURE() << c.script;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace
