/*
 * Loads presentation fonts by their PM names and renders each one up front into 256 glyphs,
 * indexed by code page 850 byte. GetFont parses "<points>.<face>", picks one of two face files and
 * a pixel size, and caches one Font per name under a mutex. The Font constructor opens the face
 * with FreeType, selects a size and renders every byte from 0x20 up through its Unicode code
 * point. It then gives drawn BoxGlyph shapes to upper-half slots the face left empty, and derives
 * the average character width. When the face cannot be loaded, the metrics are estimated from the
 * pixel size instead.
 */
#include "fonts.h"

#include "box_glyphs.h"
#include "cp850.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace display {

namespace {

// Where Debian's fonts-wine puts its faces.
constexpr const char* FontDirs[] = {"/usr/share/wine/fonts", "/usr/lib/wine/fonts"};
constexpr const char* SansFile = "ms_sans_serif.ttf";
constexpr const char* BoldFile = "tahomabd.ttf";
// PM fonts are sized for a 96 dpi screen at 1024x768.
constexpr int Dpi = 96;

// Returns the first directory's path where the file exists, and an empty string when none has it;
// filesystem errors count as absent rather than throwing.
std::string FindFontFile(const char* file) {
    for (const char* dir : FontDirs) {
        std::filesystem::path p = std::filesystem::path(dir) / file;
        std::error_code ec;
        if (std::filesystem::exists(p, ec)) return p.string();
    }
    return {};
}

// lib stays null when initialisation fails, and Font then takes its fallback path.
struct FtLibrary {
    FT_Library lib = nullptr;
    FtLibrary() {
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    }
    ~FtLibrary() {
        if (lib) FT_Done_FreeType(lib);
    }
};

// The face is released when the Font constructor returns, which is possible because RenderGlyph
// copies every bitmap into the glyph's own coverage vector.
struct FtFace {
    FT_Face face = nullptr;
    ~FtFace() {
        if (face) FT_Done_Face(face);
    }
};

// Bitmap-only faces (MS Sans Serif) come in a few strikes: take the one nearest the size asked.
bool SelectSize(FT_Face face, int pixelSize) {
    if (FT_IS_SCALABLE(face))
        return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0;
    if (face->num_fixed_sizes <= 0) return false;
    // Nearest strike by height, with ties keeping the earlier one. Example: strikes of 13, 16 and
    // 20 pixels with 12 asked give 13.
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i)
        if (std::abs(face->available_sizes[i].height - pixelSize) <
            std::abs(face->available_sizes[best].height - pixelSize))
            best = i;
    return FT_Select_Size(face, best) == 0;
}

Glyph RenderGlyph(FT_Face face, char32_t c, bool monochrome) {
    Glyph g;
    FT_UInt index = FT_Get_Char_Index(face, c);
    // Index 0 is the face's missing glyph. The empty Glyph returned has advance 0, which marks the
    // slot as free for a drawn box glyph later. A space is still loaded so that it gets an
    // advance.
    if (index == 0 && c != ' ') return g;
    FT_Int32 flags = FT_LOAD_RENDER | (monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(face, index, flags) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // FreeType gives the advance in 26.6 fixed point, and adding 32 rounds to the nearest pixel:
    // 480 (7.5 px) gives 8.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.bearingX = slot->bitmap_left;
    g.bearingY = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.coverage.resize(static_cast<std::size_t>(g.width) * g.height);
    for (int y = 0; y < g.height; ++y) {
        // Rows lie pitch bytes apart, which can be more than the bitmap's width.
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
            std::uint8_t v = 0;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                v = row[x];
            g.coverage[static_cast<std::size_t>(y) * g.width + x] = v;
        }
    }
    return g;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

Font::Font(std::string name, std::string file, int pixelSize, bool monochrome)
    : name_(std::move(name)), pixelSize_(pixelSize), glyphs_(256) {
    // One FreeType library is shared by every Font; the function-local static is initialised once.
    static FtLibrary library;
    FtFace f;
    if (library.lib && !file.empty() && FT_New_Face(library.lib, file.c_str(), 0, &f.face) == 0 &&
        SelectSize(f.face, pixelSize)) {
        const FT_Size_Metrics& m = f.face->size->metrics;
        // Rounded up from 26.6 units; FreeType's descender is negative, hence the negation.
        ascent_ = static_cast<int>((m.ascender + 63) >> 6);
        descent_ = static_cast<int>((-m.descender + 63) >> 6);
        // Bytes below 0x20 keep an empty glyph with advance 0.
        for (int b = 0; b < 256; ++b)
            if (b >= 0x20)
                glyphs_[b] =
                    RenderGlyph(f.face, Cp850ToUnicode(static_cast<std::uint8_t>(b)), monochrome);
        loaded_ = true;
    } else {
        // Without the face nothing is drawn, but layout still works with plausible numbers.
        ascent_ = pixelSize_ * 4 / 5;
        descent_ = pixelSize_ - ascent_;
        for (auto& g : glyphs_)
            g.advance = pixelSize_ / 2;
    }
    lineHeight_ = ascent_ + descent_;
    if (loaded_) {
        // The faces have no line-drawing characters; they get drawn ones, one 'n' wide or more.
        int cell = std::max(CharWidth('n'), 5);
        // Only slots the face did not fill are offered to BoxGlyph, and bytes it does not draw
        // stay empty.
        for (int b = 0x80; b < 256; ++b) {
            if (glyphs_[b].advance != 0) continue;
            if (auto g = BoxGlyph(static_cast<std::uint8_t>(b), cell, ascent_, descent_))
                glyphs_[b] = std::move(*g);
        }
    }
    // As the dialog manager has always averaged it: the alphabet in both cases.
    int letters = 0;
    // 52 advances in all; letters / 26 averages each lowercase-uppercase pair, and (+1) / 2 rounds
    // the half up. Example: a total of 390 gives 15, then 8.
    for (char c = 'a'; c <= 'z'; ++c)
        letters += CharWidth(static_cast<std::uint8_t>(c)) +
                   CharWidth(static_cast<std::uint8_t>(c - 'a' + 'A'));
    avgCharWidth_ = (letters / 26 + 1) / 2;
}

// Adds up advances only; bearings and kerning are not taken into account.
int Font::TextWidth(std::string_view cp850) const {
    int w = 0;
    for (char c : cp850)
        w += glyphs_[static_cast<std::uint8_t>(c)].advance;
    return w;
}

std::string MissingFontFile() {
    // The regular face is checked before the bold one, and only the first missing file is
    // reported.
    for (const char* file : {SansFile, BoldFile})
        if (FindFontFile(file).empty()) return file;
    return {};
}

const Font& GetFont(std::string_view presName) {
    static std::mutex mutex;
    // Entries are never erased and each Font sits behind a unique_ptr, so the references returned
    // stay valid for the whole process.
    static std::map<std::string, std::unique_ptr<Font>, std::less<>> fonts;
    static bool warned = false;

    // "<points>.<face name>"; anything not understood is the default font.
    int points = 9;
    std::string face = "warpsans";
    std::size_t dot = presName.find('.');
    if (dot != std::string_view::npos) {
        int p = 0;
        // The number must fill everything before the dot and lie between 4 and 72; otherwise the
        // defaults of 9 points and "warpsans" stand.
        auto [end, ec] = std::from_chars(presName.data(), presName.data() + dot, p);
        if (ec == std::errc() && end == presName.data() + dot && p >= 4 && p <= 72) {
            points = p;
            face = Lower(presName.substr(dot + 1));
        }
    }
    // Bold is chosen when "bold" appears anywhere in the lowercased face name.
    bool bold = face.find("bold") != std::string::npos;
    bool known = face.starts_with("warpsans") || face.starts_with("system proportional") ||
                 face.starts_with("helv");
    if (!known) {
        points = 9;
        bold = false;
    }
    const char* file = bold ? BoldFile : SansFile;
    // Points become pixels at 96 dpi, rounded to nearest: 9 points give 12, and 10 points give 13.
    int pixelSize = (points * Dpi + 36) / 72;

    // Known faces are cached under the caller's exact spelling, so case variants get separate
    // entries, while every unknown name shares the "9.WarpSans" entry.
    std::string name(known ? presName : "9.WarpSans");

    // Lookup and construction happen under one lock, so each name is built only once.
    std::lock_guard lock(mutex);
    auto& slot = fonts[name];
    if (!slot) {
        slot = std::make_unique<Font>(name, FindFontFile(file), pixelSize, true);
        // The warning is printed at most once per process, whichever font fails first.
        if (!slot->Loaded() && !warned) {
            warned = true;
            std::fprintf(stderr,
                         "display: font %s not found (install fonts-wine); "
                         "texts will not be drawn\n",
                         file);
        }
    }
    return *slot;
}

} // namespace display
