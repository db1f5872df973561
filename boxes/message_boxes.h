// The three boxes through which the installer talks to the user: a question about overwriting,
// an error that ends the installation, and a notice that needs only OK. Each formats its text
// printf-style and may be called from any thread that has a message queue.
#pragma once

#include "os2_pm.h"

#include <cstddef>
#include <string>

enum QuestionAnswer : ULONG {
    AnswerYes = 0,
    AnswerAll = 1,
    AnswerNo = 2,
    AnswerCancel = 3,
};

// Longest texts the boxes show, terminator excluded; longer ones are cut.
inline constexpr std::size_t kQuestionTextLimit = 1023;
inline constexpr std::size_t kErrorTextLimit = 1023;
inline constexpr std::size_t kNoticeTextLimit = 4095;

// Asks with Yes, No, All and Cancel from the question box template. Cancel also marks the
// installation aborted by the user. While the question is open the wizard's "Exit Installation"
// button is disabled, so the installation cannot be ended behind it.
QuestionAnswer QuestionBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Marks the installation aborted by an error first, so a thread polling the state stops even
// while the box is still shown, then shows the text system-modal with OK and the error icon.
ULONG ErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows the text with OK and the information icon; returns the length of the text shown.
int NoticeBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The yes-or-no questions asked outside the question box, named so that a run without a person
// can answer each from its own setting.
enum class YesNoQuestion {
    DeleteCopiedFiles,    // after an installation that did not complete
    FinishInterruptedRun, // at start-up, about a run that was cut short
    DeleteChangedFile,    // a removal meets a file changed since it was installed
    RemoveProduct,        // the removal's confirmation
};

// Asks with Yes and No in the given style (MB_YESNO and an icon); true for Yes.
bool YesNoBox(YesNoQuestion which, const char* text, ULONG style);

// Shows a text with OK in the given style under the given caption.
void OkBox(const char* text, const char* caption, ULONG style);

// What answers the boxes in a run without a person: it is told every text a box would show and
// answers every question at once. While one is set no box is shown.
class BoxResponder {
public:
    virtual ~BoxResponder() = default;
    enum class Kind { Notice, Error };
    virtual void Shown(Kind kind, const char* text) = 0;
    virtual QuestionAnswer AnswerReplaceNewer(const char* question) = 0;
    virtual bool AnswerYesNo(YesNoQuestion which, const char* question) = 0;
};
// Hands every box from now on to responder (nullptr shows them again).
void SetBoxResponder(BoxResponder* responder);

// The caption every box and page carries: the header's title, none before it was read.
const char* BoxCaption();
// Gives every box from now on another caption (the removal's, instead of the installation's).
void UseBoxCaption(const std::string& caption);
