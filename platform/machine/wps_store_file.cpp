// desktop.objects: the object store as readable text. One "[object]" block per object, folders
// before what they hold, values byte for byte (titles are code page 850) with bytes below 0x20,
// 0x7F and '%' written as %XX so that every value stays on its line.
#include "wps_object_store.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace machine {
namespace {

// '%' becomes "%25" and a tab becomes "%09". Bytes from 0x80 up are written unchanged.
std::string Escape(const std::string& value) {
    std::string out;
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "a%25" gives "a%". A '%' without two hex digits after it, as at the end of "x%4", makes the
// whole value fail. Hex digits may be upper or lower case.
bool Unescape(const std::string& text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

bool ParseHandle(const std::string& text, std::uint32_t& value) {
    // "0x" plus one to eight hex digits, so the value fits in 32 bits and cannot overflow. "0X" is
    // rejected.
    if (text.size() < 3 || text.size() > 10 || text.compare(0, 2, "0x") != 0) return false;
    std::uint32_t v = 0;
    for (std::size_t i = 2; i < text.size(); ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0) return false;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    value = v;
    return true;
}

std::string HandleText(std::uint32_t handle) {
    char text[16];
    // Always eight digits: 0x30000 is written as "0x00030000", which ParseHandle reads back.
    std::snprintf(text, sizeof text, "0x%08X", handle);
    return text;
}

} // namespace

std::string WpsObjectStore::Serialize() const {
    std::ostringstream out;
    out << "# Workplace Shell objects of this machine: one block per object, folders before what\n"
           "# they hold. 'os2machine desktop' shows them as a tree. %XX stands for a byte below\n"
           "# 0x20 and for '%' itself.\n";
    out << "boot=" << bootDrive_ << "\n";
    out << "next=" << HandleText(nextHandle_) << "\n";
    for (const auto& c : registeredClasses_)
        out << "registered=" << Escape(c) << "\n";

    // Writes depth first: each folder's block is followed right away by those of its contents, so
    // every "in=" names a block written earlier, as Load requires.
    std::function<void(std::uint32_t)> write = [&](std::uint32_t parent) {
        for (const auto& o : objects_) {
            if (o.parent != parent) continue;
            out << "\n[object]\n";
            out << "handle=" << HandleText(o.handle) << "\n";
            out << "class=" << Escape(o.className) << "\n";
            out << "title=" << Escape(o.title) << "\n";
            out << "id=" << Escape(o.objectId) << "\n";
            out << "in=" << HandleText(o.parent) << "\n";
            if (!o.directory.empty()) out << "directory=" << Escape(o.directory) << "\n";
            for (const auto& [key, value] : o.setup)
                out << "set=" << Escape(key) << "=" << Escape(value) << "\n";
            if (o.IsFolder()) write(o.handle);
        }
    };
    write(0);
    return out.str();
}

WpsObjectStore WpsObjectStore::Load(const std::filesystem::path& file, char bootDrive) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives the fresh store, with its desktop and system folders.
    if (!in) return WpsObjectStore(bootDrive);

    WpsObjectStore store(bootDrive);
    // The constructor's objects are dropped so that only the file's objects remain; nextHandle_
    // stays at the constructor's value unless the file gives "next".
    store.objects_.clear();
    store.registeredClasses_.clear();
    int lineNumber = 0;
    auto fail = [&](const std::string& what) {
        throw std::runtime_error(file.string() + ": line " + std::to_string(lineNumber) + ": " +
                                 what);
    };
    std::string line;
    WpsObject* current = nullptr;
    std::uint32_t highest = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Lines ending in CR LF read the same as lines ending in LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line == "[object]") {
            store.objects_.emplace_back();
            current = &store.objects_.back();
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) fail("expected key=value");
        const std::string key = line.substr(0, eq);
        std::string value;
        if (!Unescape(line.substr(eq + 1), value)) fail("bad %XX escape");
        // Keys before the first "[object]" belong to the store; after it, to the current object. A
        // boot value that is not one character long ends in the unknown-key error.
        if (!current) {
            if (key == "boot" && value.size() == 1)
                store.bootDrive_ = value[0];
            else if (key == "next") {
                if (!ParseHandle(value, store.nextHandle_)) fail("bad handle");
            } else if (key == "registered")
                store.registeredClasses_.push_back(value);
            else
                fail("unknown key " + key);
            continue;
        }
        if (key == "handle" || key == "in") {
            std::uint32_t h = 0;
            if (!ParseHandle(value, h)) fail("bad handle");
            if (key == "handle") {
                // current still has handle 0 here, so Find only finds other, earlier objects.
                if (h == 0 || store.Find(h)) fail("handle 0 or used twice");
                current->handle = h;
                highest = std::max(highest, h);
            } else {
                // Folders come before what they hold, so the store can never loop.
                const WpsObject* parent = h ? store.Find(h) : nullptr;
                // h names the current object when the block's own handle was given before "in";
                // otherwise the parent must be a folder loaded earlier.
                if (h && (!parent || !parent->IsFolder() || parent == current))
                    fail("'in' names no folder above this object");
                current->parent = h;
            }
        } else if (key == "class")
            current->className = value;
        else if (key == "title")
            current->title = value;
        else if (key == "id") {
            if (!value.empty() && store.FindById(value)) fail("object id used twice: " + value);
            current->objectId = value;
        } else if (key == "directory")
            current->directory = value;
        else if (key == "set") {
            // Splits at the first '=', so a value may hold '=' but a key may not.
            const std::size_t split = value.find('=');
            current->setup.emplace_back(value.substr(0, split),
                                        split == std::string::npos ? "" : value.substr(split + 1));
        } else
            fail("unknown key " + key);
    }
    for (const auto& o : store.objects_)
        if (o.handle == 0) fail("an object without a handle");
    // With next 0x30005 and highest handle 0x30010, next becomes 0x30011, so the next Add gives no
    // handle already in use.
    if (store.nextHandle_ <= highest) store.nextHandle_ = highest + 1;
    // The file must hold the desktop, whatever else it holds.
    if (!store.FindById("<WP_DESKTOP>")) fail("no <WP_DESKTOP> object");
    return store;
}

void WpsObjectStore::Save(const std::filesystem::path& file) const {
    const std::string text = Serialize();
    // mkstemp replaces the six X's and creates the file beside the target, so the rename stays on
    // one file system.
    std::string temporary = file.string() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) throw std::runtime_error(file.string() + ": cannot write");
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // fsync and close run even after a failed write, so the descriptor is always closed. The data
    // reaches the disk before the rename puts it in place.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // On any failure the temporary file is removed and the old file is left as it was.
    if (!ok || std::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw std::runtime_error(file.string() + ": cannot write");
    }
}

} // namespace machine
