// TextViewer: shows a text file read-only in a maximised window of its own, on its own thread,
// while the wizard stays usable; deletes the file once read and tells the wizard when closed.
#pragma once

#include "os2_pm.h"

inline constexpr const char* TextViewerClass = "VIEW";

// Thread entry: shows the file StartTextViewer named (a thread argument is too narrow for a
// pointer, so the name travels beside it).
void TextViewer(ULONG unused);

// Starts the viewer thread with its 32768-byte stack for a file name relative to the current
// directory, which must live as long as the program; false when the thread cannot start.
bool StartTextViewer(const char* fileName);
