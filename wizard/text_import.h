// Fills a multi-line edit with a file's bytes, in 1024-byte pieces through the control's
// transfer buffer, each imported at the end of the text so far.
#pragma once

#include "os2_pm.h"

inline constexpr ULONG TextImportPiece = 1024;

// False when the file cannot be opened; the control is then left as it was.
bool ImportFileIntoMle(HWND mle, const char* path);
