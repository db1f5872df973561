// An installation nobody answers: each page of the wizard takes its answers from a response file
// and goes on by itself, every box is written out instead of shown and every question answered
// from the file, and what was done goes to standard output and, when asked for, to a report log.
#pragma once

#include "os2_pm.h"
#include "wizard_page.h"

#include <string>

// Takes over the boxes and opens the report log (none when reportLog is empty); false after a
// line on standard error when the log cannot be written. Called before the first box.
// A removal (/UNINSTALL) runs unattended the same way.
bool BeginUnattendedRun(const char* programName, const std::string& reportLog, bool removal);

// Reads the answers from the response file, once the installer's header named the packages;
// false after a line on standard error.
bool LoadResponseFile(const std::string& path);

bool RunsUnattended();

// Answers the page that has just opened and presses Next for it. A page that stays after Next
// refused the answers: the run says why and leaves the wizard.
void AnswerPage(HWND page, WizardPage which);

// A line of what the run did, on standard output and in the report log.
void SayUnattended(const std::string& line);

// Writes what the installation did, from the install log, and how it ended.
void EndUnattendedRun(int exitCode);
