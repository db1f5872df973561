#include "text_import.h"

#include "os2_stdio.h"

#include <array>

bool ImportFileIntoMle(HWND mle, const char* path) {
    OS2FILE* file = Os2Fopen(path, "rb");
    if (!file) return false;
    std::array<char, TextImportPiece> piece;
    WinSendMsg(mle, MLM_SETIMPORTEXPORT, MPFROMP(piece.data()), MPFROMLONG(piece.size()));
    IPT insertAt = -1; // the end; each import moves it past the bytes it added
    for (;;) {
        std::size_t got = Os2Fread(piece.data(), 1, piece.size(), file);
        if (got == 0) break;
        WinSendMsg(mle, MLM_IMPORT, MPFROMP(&insertAt), MPFROMLONG(got));
    }
    Os2Fclose(file);
    // The control must not keep a pointer to this buffer.
    WinSendMsg(mle, MLM_SETIMPORTEXPORT, MPVOID, MPFROMLONG(0));
    return true;
}
