// Reading CONFIG.SYS into the line table and writing it back without ever leaving it half
// written.
#include "config_line_table.h"

#include "os2.h"

#include <cstring>
#include <memory>

namespace {

using Stream = std::unique_ptr<OS2FILE, FileCloser>;

// A line ends at LF; CRs before the LF belong to the line end. A CR inside the line ends a line
// too, so nothing after it is lost.
void AddLine(std::vector<std::string>& lines, std::string line) {
    while (!line.empty() && line.back() == '\r')
        line.pop_back();
    std::size_t start = 0;
    for (std::size_t cr; (cr = line.find('\r', start)) != std::string::npos; start = cr + 1)
        lines.push_back(line.substr(start, cr - start));
    lines.push_back(line.substr(start));
}

// The temporary file's name in the edited file's own directory, so that it is on the same drive.
std::string TemporaryBeside(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/:");
    return (cut == std::string::npos ? std::string() : path.substr(0, cut + 1)) + "CONFIG.KV$";
}

bool WriteLines(const std::vector<std::string>& lines, const std::string& file) {
    OS2FILE* raw = Os2Fopen(file.c_str(), "wb");
    if (!raw) return false;
    Stream out(raw);
    for (const auto& line : lines) {
        if (!line.empty() && Os2Fwrite(line.data(), 1, line.size(), out.get()) != line.size())
            return false;
        if (Os2Fwrite("\r\n", 1, 2, out.get()) != 2) return false;
    }
    if (Os2Fflush(out.get()) != 0 || Os2Ferror(out.get())) return false;
    return Os2Fclose(out.release()) == 0;
}

} // namespace

int LoadConfigFile(ConfigLineTable& table, const char* path) {
    table.lines.clear();
    OS2FILE* raw = Os2Fopen(path, "rb");
    if (!raw) {
        table.path.clear();
        return 1;
    }
    Stream in(raw);
    table.path = path;
    std::string line;
    bool open = false; // bytes read since the last LF
    char buffer[8192];
    for (std::size_t got; (got = Os2Fread(buffer, 1, sizeof buffer, in.get())) > 0;) {
        for (std::size_t i = 0; i < got; ++i) {
            if (buffer[i] == '\n') {
                AddLine(table.lines, std::move(line));
                line.clear();
                open = false;
            } else {
                line += buffer[i];
                open = true;
            }
        }
    }
    if (open) AddLine(table.lines, std::move(line));
    return 0;
}

int SaveConfigFile(ConfigLineTable& table, const char* path) {
    const std::vector<std::string> lines = std::move(table.lines);
    table.lines.clear();
    const std::string temporary = TemporaryBeside(path);
    // The platform's copy over an existing file writes beside it and renames once; the file
    // moves to the new content whole or not at all.
    const bool done =
        WriteLines(lines, temporary) && DosCopy(temporary.c_str(), path, DCPY_EXISTING) == NO_ERROR;
    Os2Remove(temporary.c_str());
    return done ? 0 : 1;
}
