// What the installer's pictures show; drawn by motifs.cpp.
#pragma once

#include "canvas.h"

#include <vector>

namespace artwork {

struct SidePicture {
    int id;           // bitmap resource id
    const char* name; // the kind of page it stands beside
    Canvas (*draw)();
};

std::vector<SidePicture> SidePictures(); // 100 x 275 each
Canvas WindowIcon();                     // pointer 261, 32 x 32
Canvas FolderIcon();                     // pointer 381, 16 x 16

} // namespace artwork
