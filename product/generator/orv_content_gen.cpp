// Writes the bulk of the main package: program, library, driver, help and icon files with
// plausible structure (headers, code-like bytes, string tables, padding). Deterministic: the
// same file always gets the same bytes, so builds of the installer are reproducible.
//
//   orv_content_gen OUTPUT_DIR
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::literals;

// Kind picks which generator Contents uses. Program and Driver both produce executable-like bytes.
// Library does too, but never with zero padding.
enum class Kind { Program, Library, Driver, Help, Icon, Messages, Text };

struct GeneratedFile {
    std::string_view path; // '/'-separated below the output folder
    std::size_t size;
    Kind kind;
};

// Sizes are in bytes; together with the committed files they make the main package.
const std::vector<GeneratedFile>& Files() {
    // The list is built once on the first call and reused on every later call.
    static const std::vector<GeneratedFile> files = [] {
        std::vector<GeneratedFile> list = {
            {"USERDIR/qzoption.exe", 577024, Kind::Program},
            {"USERDIR/qzconfig.exe", 261120, Kind::Program},
            {"USERDIR/orvinfo.exe", 132096, Kind::Program},
            {"USERDIR/orvmon.exe", 171008, Kind::Program},
            {"USERDIR/orvtune.exe", 327168, Kind::Program},
            {"USERDIR/disk/zizoro.dll", 837632, Kind::Library},
            {"USERDIR/disk/zizoro.sym", 48231, Kind::Text},
            {"USERDIR/disk/orvinst.dll", 109056, Kind::Library},
            {"USERDIR/dll/orvpm.dll", 370176, Kind::Library},
            {"USERDIR/dll/orvgl.dll", 659456, Kind::Library},
            {"USERDIR/dll/orvres.dll", 218112, Kind::Library},
            {"USERDIR/dll/orvhook.dll", 51712, Kind::Library},
            {"USERDIR/dll/orvcfg.dll", 97792, Kind::Library},
            {"USERDIR/dll/orvmsg.dll", 40448, Kind::Library},
            {"USERDIR/help/qzoption.hlp", 229376, Kind::Help},
            {"USERDIR/help/orv.inf", 324096, Kind::Help},
            {"USERDIR/help/orvtune.hlp", 101888, Kind::Help},
            {"USERDIR/help/orvinfo.hlp", 58880, Kind::Help},
            {"USERDIR/tools/modeset.exe", 80384, Kind::Program},
            {"USERDIR/tools/pcilist.exe", 63488, Kind::Program},
            {"USERDIR/tools/orvdiag.exe", 195072, Kind::Program},
            {"USERDIR/tools/orvdiag.txt", 9422, Kind::Text},
            {"USERDIR/tools/gamma.exe", 71680, Kind::Program},
            {"OS2/VODEZIV.IVA", 39936, Kind::Driver},
            {"OS2/DLL/ORVDISP.DLL", 493568, Kind::Library},
            {"OS2/DLL/ORVVIO.DLL", 137728, Kind::Library},
            {"OS2/DLL/ORVGRADD.DLL", 407552, Kind::Library},
            {"OS2/drivers/tessarn/graphics.bpd", 957952, Kind::Driver},
            {"OS2/drivers/tessarn/tessarn.sys", 86016, Kind::Driver},
            {"OS2/drivers/tessarn/vram.bpd", 166400, Kind::Driver},
            {"OS2/drivers/tessarn/ddc.bpd", 57344, Kind::Driver},
            {"OS2/drivers/tessarn/modes.dat", 26112, Kind::Text},
            {"OS2/drivers/tessarn/monitors.dat", 54784, Kind::Text},
        };
        // There are 12 icons, the same count as the first loop further down expects.
        static const char* icons[] = {"orv",   "options", "config", "info",   "monitor", "tune",
                                      "modes", "gamma",   "diag",   "readme", "licence", "web"};
        // names is static because the list's string_views point into its strings and must outlive
        // this lambda. The 57 reserved slots match the 12 + 9 + 36 pushes.
        static std::vector<std::string> names; // storage for the generated paths
        names.reserve(12 + 9 + 36);
        for (const char* icon : icons)
            names.push_back(std::string("USERDIR/icons/") + icon + ".ico");
        for (const char* lang : {"de", "en", "fr"}) {
            names.push_back(std::string("USERDIR/nls/") + lang + "/orvmsg.msg");
            names.push_back(std::string("USERDIR/nls/") + lang + "/qzoption.res");
            names.push_back(std::string("USERDIR/nls/") + lang + "/orvhelp.txt");
        }
        for (int chip = 0; chip < 36; ++chip) {
            char name[64];
            // Three variants exist per number, so chip 10 becomes mc03b and chip 35 becomes mc11c.
            std::snprintf(name, sizeof name, "OS2/drivers/tessarn/chips/mc%02d%c.bpd", chip / 3,
                          'a' + chip % 3);
            names.push_back(name);
        }
        std::size_t n = 0;
        for (; n < 12; ++n)
            list.push_back({names[n], 2270 + 48 * n, Kind::Icon});
        for (int lang = 0; lang < 3; ++lang) {
            // Sizes rise per language in the order de, en, fr. For example, fr's message file is
            // 18944 + 1024 = 19968 bytes.
            list.push_back({names[n++], 18944u + 512u * lang, Kind::Messages});
            list.push_back({names[n++], 57344u + 1024u * lang, Kind::Library});
            list.push_back({names[n++], 12288u + 700u * lang, Kind::Text});
        }
        for (int chip = 0; chip < 36; ++chip)
            list.push_back(
                {names[n++], 22528u + 2560u * static_cast<unsigned>(chip % 7), Kind::Driver});
        return list;
    }();
    return files;
}

// xorshift64*, seeded from the file's path.
class Random {
public:
    explicit Random(std::string_view seed) {
        // The seed is folded in one byte at a time, first with xor and then with a multiply. Equal
        // paths give equal streams, which is what makes the output reproducible.
        state_ = 1469598103934665603ull;
        for (unsigned char c : seed)
            state_ = (state_ ^ c) * 1099511628211ull;
        // A zero state would stay zero under the shifts, and every output would be 0.
        if (!state_) state_ = 1;
    }
    std::uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 2685821657736338717ull;
    }
    // n must be nonzero. Every caller passes a positive constant.
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

private:
    std::uint64_t state_;
};

const char* const kWords[] = {
    "display", "driver",  "mode",    "refresh", "monitor", "palette", "cursor",   "window",
    "colour",  "surface", "blit",    "font",    "screen",  "pixel",   "vertical", "horizontal",
    "memory",  "chip",    "adapter", "gamma",   "panning", "desktop", "session",  "settings",
    "error",   "option",  "value",   "table",   "select",  "current", "default",  "Kelvane",
    "Oravel",  "Tessarn", "install", "restart", "timing",  "clock",   "bank",     "aperture"};

std::string Sentence(Random& random) {
    std::string text;
    // A sentence has 4 to 12 words.
    std::size_t words = 4 + random.Below(9);
    for (std::size_t i = 0; i < words; ++i) {
        if (i) text += ' ';
        text += kWords[random.Below(std::size(kWords))];
    }
    // Only an ASCII lowercase first letter is capitalised. Every word list entry is nonempty, so
    // text[0] always exists.
    text[0] = static_cast<char>(text[0] >= 'a' && text[0] <= 'z' ? text[0] - 32 : text[0]);
    return text + '.';
}

void AppendText(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

// Code-like bytes: a small pool of frequent opcodes with operands, as compiled code looks.
void AppendCode(std::vector<std::uint8_t>& out, Random& random, std::size_t count) {
    static const std::uint8_t opcodes[] = {0x8B, 0x89, 0xE8, 0x55, 0x5D, 0xC3, 0x83, 0x50,
                                           0x51, 0x52, 0x53, 0x56, 0x57, 0x74, 0x75, 0xEB,
                                           0x0F, 0xB8, 0x33, 0x3B, 0xFF, 0x8D, 0x6A, 0x68};
    // The opcode is pushed only while below end, and operands stop at end, so exactly count bytes
    // are added.
    const std::size_t end = out.size() + count;
    while (out.size() < end) {
        out.push_back(opcodes[random.Below(std::size(opcodes))]);
        std::size_t operands = random.Below(4);
        for (std::size_t i = 0; i < operands && out.size() < end; ++i) {
            std::uint64_t r = random.Next();
            // Operands are mostly small displacements and register codes.
            out.push_back(static_cast<std::uint8_t>((r & 3) ? (r >> 8) & 0x3F : r >> 16));
        }
    }
}

void AppendStrings(std::vector<std::uint8_t>& out, Random& random, std::size_t count) {
    const std::size_t end = out.size() + count;
    // The last sentence and its NUL can run past count. The callers trim the whole buffer to the
    // file size afterwards.
    while (out.size() < end) {
        AppendText(out, Sentence(random));
        out.push_back(0);
    }
}

void AppendTable(std::vector<std::uint8_t>& out, Random& random, std::size_t count) {
    std::uint16_t value = static_cast<std::uint16_t>(random.Below(640));
    // The table is written as rising 16-bit little-endian values that wrap at 65535. An odd count
    // leaves its last byte unwritten, and a count of 1 writes nothing.
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        value = static_cast<std::uint16_t>(value + random.Below(17));
        out.push_back(static_cast<std::uint8_t>(value));
        out.push_back(static_cast<std::uint8_t>(value >> 8));
    }
}

std::vector<std::uint8_t> Binary(const GeneratedFile& file, Random& random) {
    std::vector<std::uint8_t> out;
    AppendText(out, "MZ");
    out.resize(0x80, 0);
    // The sv literals keep their embedded NULs. A plain char pointer would stop after the two
    // letters.
    AppendText(out, file.kind == Kind::Driver ? "LX\0\0TESSARN "sv : "LX\0\0"sv);
    // The header carries the file's own name, which is the part of the path after the last slash.
    AppendText(out, std::string(file.path.substr(file.path.rfind('/') + 1)));
    // Code starts at offset 0x200. Every listed size is larger than that, so this only pads.
    out.resize(0x200, 0);
    while (out.size() < file.size) {
        std::size_t room = file.size - out.size();
        std::size_t chunk = std::min<std::size_t>(room, 512 + random.Below(4096));
        // A library draws from 5 cases and never gets zero padding. Other kinds sometimes get a
        // run of at most 256 zero bytes.
        switch (random.Below(file.kind == Kind::Library ? 5 : 6)) {
        case 0:
        case 1:
        case 2:
            AppendCode(out, random, chunk);
            break;
        case 3:
            AppendStrings(out, random, chunk);
            break;
        case 4:
            AppendTable(out, random, chunk);
            break;
        default:
            out.resize(out.size() + std::min<std::size_t>(chunk, 256), 0);
            break;
        }
    }
    // This trims whatever the last chunk wrote past the size.
    out.resize(file.size);
    return out;
}

std::vector<std::uint8_t> Text(const GeneratedFile& file, Random& random) {
    std::vector<std::uint8_t> out;
    std::string title = "; " + std::string(file.path) + " - Kelvane Oravel 7.1\r\n";
    AppendText(out, title);
    while (out.size() < file.size) {
        // About one line in five is a mode line. For example, draws of 10 and 12 give 960 x 768,
        // and refresh rates range from 56 to 105 Hz.
        if (random.Below(5) == 0) {
            char line[80];
            std::snprintf(line, sizeof line, "%4zu x %-4zu  %3zu Hz  %08llX\r\n",
                          640 + 32 * random.Below(30), 480 + 24 * random.Below(30),
                          56 + random.Below(50),
                          static_cast<unsigned long long>(random.Next() >> 32));
            AppendText(out, line);
        } else {
            AppendText(out, Sentence(random) + "\r\n");
        }
    }
    out.resize(file.size);
    return out;
}

std::vector<std::uint8_t> Icon(const GeneratedFile& file, Random& random) {
    std::vector<std::uint8_t> out;
    AppendText(out, "BA"); // a bitmap array, as OS/2 icons are stored
    // Zeros pad the header to 14 bytes before the second tag.
    out.resize(14, 0);
    AppendText(out, "CI");
    while (out.size() < file.size) {
        // Runs of a few palette indexes, like a 32x32 picture.
        std::uint8_t colour = static_cast<std::uint8_t>(random.Below(16));
        // Each run repeats one of 16 palette indexes 1 to 12 times.
        std::size_t run = 1 + random.Below(12);
        for (std::size_t i = 0; i < run; ++i)
            out.push_back(colour);
    }
    out.resize(file.size);
    return out;
}

std::vector<std::uint8_t> Contents(const GeneratedFile& file) {
    // Every kind's generator starts from the same path-seeded stream.
    Random random(file.path);
    switch (file.kind) {
    case Kind::Text:
        return Text(file, random);
    case Kind::Icon:
        return Icon(file, random);
    case Kind::Help:
    case Kind::Messages: {
        std::vector<std::uint8_t> out;
        AppendText(out, file.kind == Kind::Help ? "HSP\x10"sv
                                                : "\xFF"
                                                  "MKMSGF"sv);
        // The count is the whole file size, so the header plus strings overrun it. The resize
        // below cuts the file back.
        AppendStrings(out, random, file.size);
        out.resize(file.size);
        return out;
    }
    default:
        return Binary(file, random);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: orv_content_gen OUTPUT_DIR\n", stderr);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const GeneratedFile& file : Files()) {
        // The '/'-separated path is converted to the platform's form by std::filesystem.
        const std::filesystem::path target = root / std::filesystem::path(std::string(file.path));
        std::error_code error;
        // A failure to create the folder is ignored here. It shows up as the write failure checked
        // below.
        std::filesystem::create_directories(target.parent_path(), error);
        const std::vector<std::uint8_t> bytes = Contents(file);
        // trunc makes a rerun overwrite earlier output with the same bytes.
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // The exit status is 1 on the first file that cannot be written, 2 for wrong usage and 0
        // when every file is written.
        if (!out.flush()) {
            std::fprintf(stderr, "orv_content_gen: cannot write %s\n", target.string().c_str());
            return 1;
        }
    }
    return 0;
}
