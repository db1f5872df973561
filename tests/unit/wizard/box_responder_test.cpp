// With a responder set, no box is shown: every text goes to it, every question is answered by
// it, and the boxes still mark the installation as an error or a cancel would.
#include "install_state.h"
#include "message_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Records every text and question it receives. It answers Yes only to FinishInterruptedRun and
// answers replace questions with whatever replaceAnswer holds.
class Recorder final : public BoxResponder {
public:
    std::vector<std::pair<Kind, std::string>> shown;
    std::vector<std::pair<YesNoQuestion, std::string>> asked;
    QuestionAnswer replaceAnswer = AnswerNo;

    void Shown(Kind kind, const char* text) override { shown.emplace_back(kind, text); }
    QuestionAnswer AnswerReplaceNewer(const char* question) override {
        // The replace question arrives without a YesNoQuestion, so it is logged under
        // DeleteCopiedFiles to keep one list.
        asked.emplace_back(YesNoQuestion::DeleteCopiedFiles, question);
        return replaceAnswer;
    }
    bool AnswerYesNo(YesNoQuestion which, const char* question) override {
        asked.emplace_back(which, question);
        return which == YesNoQuestion::FinishInterruptedRun;
    }
};

class BoxResponderTest : public ::testing::Test {
protected:
    // Each test starts in Installing with no abort reason, so any change in state comes from the
    // box under test.
    void SetUp() override {
        InstallState = InstallStateValue::Installing;
        AbortReason = AbortReasonValue::None;
        SetBoxResponder(&recorder);
    }
    // Unsetting the responder keeps later tests from calling into this fixture's destroyed
    // recorder.
    void TearDown() override { SetBoxResponder(nullptr); }
    Recorder recorder;
};

TEST_F(BoxResponderTest, TextsGoToTheResponderWithTheirKind) {
    // The format is filled in before the text reaches the responder, so "%d files" with 3 arrives
    // as "3 files".
    EXPECT_EQ(NoticeBox("%d files", 3), 7);
    // The kind comes from the style: MB_ERROR gives Error and MB_INFORMATION gives Notice. An
    // OkBox does not change the install state.
    OkBox("User aborted installation!", "Title", MB_OK | MB_ERROR | MB_SYSTEMMODAL);
    OkBox("Just so you know", "Title", MB_OK | MB_INFORMATION);
    ASSERT_EQ(recorder.shown.size(), 3u);
    EXPECT_EQ(recorder.shown[0],
              std::make_pair(BoxResponder::Kind::Notice, std::string("3 files")));
    EXPECT_EQ(recorder.shown[1].first, BoxResponder::Kind::Error);
    EXPECT_EQ(recorder.shown[2].first, BoxResponder::Kind::Notice);
    EXPECT_EQ(InstallState.load(), InstallStateValue::Installing);
}

TEST_F(BoxResponderTest, AnErrorStillEndsTheInstallation) {
    // Unlike OkBox, ErrorBox also moves the state to Aborted with the reason Error.
    ErrorBox("Error %d while writing", 112);
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0],
              std::make_pair(BoxResponder::Kind::Error, std::string("Error 112 while writing")));
    EXPECT_EQ(InstallState.load(), InstallStateValue::Aborted);
    EXPECT_EQ(AbortReason.load(), AbortReasonValue::Error);
}

TEST_F(BoxResponderTest, QuestionsAreAnsweredByTheResponder) {
    // YesNoBox returns the responder's bool, so the Recorder's rule decides this and the next
    // expectation.
    EXPECT_TRUE(YesNoBox(YesNoQuestion::FinishInterruptedRun, "Finish it?", MB_YESNO));
    EXPECT_FALSE(YesNoBox(YesNoQuestion::DeleteChangedFile, "Delete it?", MB_YESNO));
    recorder.replaceAnswer = AnswerAll;
    // The question is formatted first, and AnswerAll is passed back unchanged without touching the
    // install state.
    EXPECT_EQ(QuestionBox("Replace %s?", "C:\\ORV\\A.DLL"), AnswerAll);
    ASSERT_EQ(recorder.asked.size(), 3u);
    EXPECT_EQ(recorder.asked[1].first, YesNoQuestion::DeleteChangedFile);
    EXPECT_EQ(recorder.asked[2].second, "Replace C:\\ORV\\A.DLL?");
    EXPECT_EQ(InstallState.load(), InstallStateValue::Installing);
    // Cancel stops the installation as the button would.
    recorder.replaceAnswer = AnswerCancel;
    // Only AnswerCancel changes the state, to Aborted with the reason Cancel.
    EXPECT_EQ(QuestionBox("Replace?"), AnswerCancel);
    EXPECT_EQ(InstallState.load(), InstallStateValue::Aborted);
    EXPECT_EQ(AbortReason.load(), AbortReasonValue::Cancel);
}

} // namespace
