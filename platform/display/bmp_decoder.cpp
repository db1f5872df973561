// BMP files as Windows and OS/2 write them: Windows BITMAPINFOHEADER (and its later, longer
// forms), OS/2 1.x BITMAPCOREHEADER, OS/2 2.x BITMAPINFOHEADER2, OS/2 pointer and icon files,
// and OS/2 bitmap arrays ("BA") of which the first member is taken. Uncompressed 1, 4, 8, 16,
// 24 and 32 bits per pixel.
#include "image_decoders.h"

#include <cstring>

namespace display {

namespace {

constexpr int MaxSide = 16384; // larger is not a resource of ours but a corrupt header
constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiBitfields = 3;

class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> b) : b_(b) {}
    bool Has(std::size_t off, std::size_t n) const {
        return off <= b_.size() && n <= b_.size() - off;
    }
    std::uint32_t U16(std::size_t off) const { return b_[off] | (b_[off + 1] << 8); }
    std::uint32_t U32(std::size_t off) const {
        return b_[off] | (b_[off + 1] << 8) | (b_[off + 2] << 16) |
               (static_cast<std::uint32_t>(b_[off + 3]) << 24);
    }
    std::uint8_t At(std::size_t off) const { return b_[off]; }
    std::size_t Size() const { return b_.size(); }

private:
    std::span<const std::uint8_t> b_;
};

// Spreads a masked channel to eight bits.
std::uint32_t Channel(std::uint32_t v, std::uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    std::uint32_t max = mask >> shift;
    return (((v & mask) >> shift) * 255 + max / 2) / max;
}

// One bitmap whose file header is at `file`. With indices, paletted pixels come out as their
// palette index rather than a colour (for pointer masks). *next is where a following header
// would start (colour pointers put the colour bitmap's header right after the mask's palette).
std::optional<Image> DecodeOne(const Bytes& b, std::size_t file, bool indices, std::size_t* next) {
    if (!b.Has(file, 14)) return std::nullopt;
    std::size_t bitsOff = b.U32(file + 10); // from the start of the file, even inside arrays
    std::size_t info = file + 14;
    if (!b.Has(info, 4)) return std::nullopt;
    std::uint32_t infoSize = b.U32(info);

    long width = 0, height = 0;
    unsigned bitCount = 0;
    std::uint32_t compression = BiRgb, colorsUsed = 0;
    std::size_t paletteEntry = 4;
    bool topDown = false;
    if (infoSize == 12) { // OS/2 1.x
        if (!b.Has(info, 12)) return std::nullopt;
        width = b.U16(info + 4);
        height = b.U16(info + 6);
        bitCount = b.U16(info + 10);
        paletteEntry = 3;
    } else if (infoSize >= 16 && infoSize <= 124) { // Windows 40..124, OS/2 2.x 16..64
        if (!b.Has(info, infoSize)) return std::nullopt;
        width = static_cast<std::int32_t>(b.U32(info + 4));
        height = static_cast<std::int32_t>(b.U32(info + 8));
        bitCount = b.U16(info + 14);
        if (infoSize >= 20) compression = b.U32(info + 16);
        if (infoSize >= 36) colorsUsed = b.U32(info + 32);
        if (height < 0) {
            topDown = true;
            height = -height;
        }
    } else {
        return std::nullopt;
    }
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) return std::nullopt;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32)
        return std::nullopt;
    // OS/2 2.x headers number their compressions differently (3 is Huffman there), and we
    // read none of them.
    bool windowsHeader =
        infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124;
    if (!windowsHeader && compression != BiRgb) return std::nullopt;
    if (compression != BiRgb && !(compression == BiBitfields && (bitCount == 16 || bitCount == 32)))
        return std::nullopt;

    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bitCount == 32) masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    if (compression == BiBitfields) {
        // Windows keeps the masks inside the longer headers, after the 40-byte one otherwise.
        std::size_t at = info + 40;
        if (!b.Has(at, 12)) return std::nullopt;
        for (int i = 0; i < 3; ++i)
            masks[i] = b.U32(at + 4 * i);
    }

    std::vector<std::uint32_t> palette;
    if (next) *next = info + infoSize;
    if (bitCount <= 8) {
        std::size_t count = colorsUsed ? colorsUsed : (1u << bitCount);
        count = std::min<std::size_t>(count, 1u << bitCount);
        std::size_t at = info + infoSize;
        if (!b.Has(at, count * paletteEntry)) return std::nullopt;
        if (next) *next = at + count * paletteEntry;
        palette.resize(1u << bitCount, 0xFF000000);
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t e = at + i * paletteEntry;
            palette[i] = 0xFF000000 | (b.At(e + 2) << 16) | (b.At(e + 1) << 8) | b.At(e);
        }
        if (indices) {
            for (std::size_t i = 0; i < palette.size(); ++i)
                palette[i] = static_cast<std::uint32_t>(i);
        }
    }

    std::size_t stride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    if (!b.Has(bitsOff, stride * height)) return std::nullopt;

    Image img;
    img.width = static_cast<int>(width);
    img.height = static_cast<int>(height);
    img.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < img.height; ++y) {
        std::size_t row =
            bitsOff + stride * static_cast<std::size_t>(topDown ? img.height - 1 - y : y);
        std::uint32_t* out = img.pixels.data() + static_cast<std::size_t>(y) * img.width;
        for (int x = 0; x < img.width; ++x) {
            std::uint32_t px = 0;
            switch (bitCount) {
            case 1:
                px = palette[(b.At(row + x / 8) >> (7 - x % 8)) & 1];
                break;
            case 4:
                px = palette[(b.At(row + x / 2) >> (x % 2 ? 0 : 4)) & 0xF];
                break;
            case 8:
                px = palette[b.At(row + x)];
                break;
            case 16:
            case 32: {
                std::uint32_t v = bitCount == 16 ? b.U16(row + 2 * x) : b.U32(row + 4 * x);
                px = 0xFF000000 | (Channel(v, masks[0]) << 16) | (Channel(v, masks[1]) << 8) |
                     Channel(v, masks[2]);
                break;
            }
            case 24: {
                std::size_t p = row + 3 * static_cast<std::size_t>(x);
                px = 0xFF000000 | (b.At(p + 2) << 16) | (b.At(p + 1) << 8) | b.At(p);
                break;
            }
            }
            out[x] = px;
        }
    }
    return img;
}

// Pointers and icons ("PT", "IC" monochrome; "CP", "CI" colour) hold a 1-bit mask twice the
// image height: the XOR mask in the lower half, the AND mask in the upper half. Where AND is 0
// the pixel is the colour (or, monochrome, the XOR bit); AND 1 with XOR 0 is transparent, and
// AND 1 with XOR 1 (screen inversion) is shown black.
std::optional<Image> DecodePointer(const Bytes& b, std::size_t file, bool colour) {
    std::size_t next = 0;
    auto mask = DecodeOne(b, file, true, &next);
    if (!mask || mask->height % 2) return std::nullopt;
    int h = mask->height / 2;
    std::optional<Image> col;
    if (colour) {
        if (!b.Has(next, 2) || b.At(next) != b.At(file) || b.At(next + 1) != b.At(file + 1))
            return std::nullopt;
        col = DecodeOne(b, next, false, nullptr);
        if (!col || col->width != mask->width || col->height != h) return std::nullopt;
    }
    Image img;
    img.width = mask->width;
    img.height = h;
    img.hotspotX = static_cast<std::int16_t>(b.U16(file + 6));
    img.hotspotY = static_cast<std::int16_t>(b.U16(file + 8));
    img.pixels.resize(static_cast<std::size_t>(img.width) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < img.width; ++x) {
            bool xorBit = mask->At(x, y) != 0;
            bool andBit = mask->At(x, y + h) != 0;
            std::uint32_t px;
            if (!andBit)
                px = colour ? col->At(x, y) : (xorBit ? 0xFFFFFFFF : 0xFF000000);
            else
                px = xorBit ? 0xFF000000 : 0x00000000;
            img.pixels[static_cast<std::size_t>(y) * img.width + x] = px;
        }
    }
    return img;
}

} // namespace

std::optional<Image> DecodeBmp(std::span<const std::uint8_t> data) {
    Bytes b(data);
    if (!b.Has(0, 14)) return std::nullopt;
    // An array: its first member's file header follows the array header.
    std::size_t file = b.At(0) == 'B' && b.At(1) == 'A' ? 14 : 0;
    if (!b.Has(file, 14)) return std::nullopt;
    char t0 = static_cast<char>(b.At(file)), t1 = static_cast<char>(b.At(file + 1));
    if (t0 == 'B' && t1 == 'M') return DecodeOne(b, file, false, nullptr);
    if ((t0 == 'P' && t1 == 'T') || (t0 == 'I' && t1 == 'C')) return DecodePointer(b, file, false);
    if ((t0 == 'C' && t1 == 'P') || (t0 == 'C' && t1 == 'I')) return DecodePointer(b, file, true);
    return std::nullopt;
}

} // namespace display
