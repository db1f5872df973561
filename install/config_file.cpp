// Reading CONFIG.SYS into the line table and writing it back without ever leaving it half
// written.
#include "config_line_table.h"

#include "os2.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <random>

namespace {

using Stream = std::unique_ptr<OS2FILE, FileCloser>;

// The folder part of path, with its separator ("C:\" for "C:\CONFIG.SYS").
std::string FolderOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

// Temporaries are CONFIG.<eight hex digits>.KV$; CONFIG.KV$ is the single name older runs used.
constexpr const char* kTemporaryPattern = "CONFIG.*.KV$";
constexpr std::string_view kTemporaryStart = "CONFIG.", kTemporaryEnd = ".KV$";
constexpr std::size_t kTemporaryDigits = 8;

bool IsTemporaryName(std::string_view name) {
    if (SameText(name, "CONFIG.KV$")) return true;
    if (name.size() != kTemporaryStart.size() + kTemporaryDigits + kTemporaryEnd.size())
        return false;
    if (!SameText(name.substr(0, kTemporaryStart.size()), kTemporaryStart) ||
        !SameText(name.substr(name.size() - kTemporaryEnd.size()), kTemporaryEnd))
        return false;
    for (char c : name.substr(kTemporaryStart.size(), kTemporaryDigits))
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Temporaries an earlier run left behind when it ended between writing and replacing. Only one
// installer edits at a time; should another be at it regardless, losing its temporary makes its
// replacement fail, and its CONFIG.SYS stays whole.
void RemoveLeftoverTemporaries(const std::string& folder) {
    HDIR dir = HDIR_CREATE;
    FILEFINDBUF3 found{};
    ULONG count = 1;
    const std::string pattern = folder + kTemporaryPattern;
    std::vector<std::string> names;
    for (APIRET rc = DosFindFirst(pattern.c_str(), &dir, FILE_NORMAL | FILE_ARCHIVED | FILE_HIDDEN,
                                  &found, sizeof found, &count, FIL_STANDARD);
         rc == NO_ERROR && count == 1; rc = DosFindNext(dir, &found, sizeof found, &count)) {
        if (IsTemporaryName(found.achName)) names.push_back(folder + found.achName);
        count = 1;
    }
    if (dir != HDIR_CREATE) DosFindClose(dir);
    for (const std::string& name : names)
        DosDelete(name.c_str());
    const std::string oldName = folder + "CONFIG.KV$";
    FILESTATUS3 status{};
    if (DosQueryPathInfo(oldName.c_str(), FIL_STANDARD, &status, sizeof status) == NO_ERROR &&
        !(status.attrFile & FILE_DIRECTORY))
        DosDelete(oldName.c_str());
}

// Creates a temporary of a fresh name beside the file, failing rather than opening one that
// exists: two runs at once never share it.
bool CreateTemporary(const std::string& folder, std::string& name, HFILE& file) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char digits[kTemporaryDigits + 1];
        std::snprintf(digits, sizeof digits, "%08X", unsigned(random()));
        name = folder + std::string(kTemporaryStart) + digits + std::string(kTemporaryEnd);
        ULONG action = 0;
        const APIRET rc = DosOpen(
            name.c_str(), &file, &action, 0, FILE_NORMAL,
            OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
            OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_NOINHERIT, nullptr);
        if (rc == NO_ERROR) return true;
        if (rc != ERROR_OPEN_FAILED && rc != ERROR_FILE_EXISTS && rc != ERROR_ACCESS_DENIED &&
            rc != ERROR_SHARING_VIOLATION)
            return false;
    }
    return false;
}

bool WriteAll(HFILE file, const std::string& bytes) {
    ULONG written = 0;
    return DosWrite(file, bytes.data(), ULONG(bytes.size()), &written) == NO_ERROR &&
           written == bytes.size();
}

// Every line with CR LF, in blocks.
bool WriteLines(const ConfigLineTable& table, HFILE file) {
    constexpr std::size_t kBlock = 1 << 16;
    std::string block;
    block.reserve(kBlock * 2);
    for (std::size_t i = 0; i < table.Size(); ++i) {
        const std::string_view line = table.Line(i);
        if (block.size() + line.size() + 2 > kBlock && !block.empty()) {
            if (!WriteAll(file, block)) return false;
            block.clear();
        }
        block.append(line);
        block.append("\r\n");
    }
    return block.empty() || WriteAll(file, block);
}

} // namespace

void ConfigLineTable::Load(std::string content) {
    Clear();
    text_ = std::move(content);
    // Room for a line per LF and for the lines the header adds, so that the table is not
    // doubled for them; a file with lone CRs grows it as it goes.
    std::size_t ends = 0;
    for (char c : text_)
        ends += c == '\n';
    lines_.reserve(ends + 1 + kRoomForAddedLines);
    const std::string_view text(text_);
    auto add = [&](std::size_t from, std::size_t to) { // [from, to) without its line end
        while (to > from && text[to - 1] == '\r')
            --to;
        for (std::size_t cr;
             (cr = text.substr(from, to - from).find('\r')) != std::string_view::npos;
             from += cr + 1)
            lines_.push_back({std::uint32_t(from), std::uint32_t(cr), false});
        lines_.push_back({std::uint32_t(from), std::uint32_t(to - from), false});
    };
    std::size_t start = 0;
    for (std::size_t lf; (lf = text.find('\n', start)) != std::string_view::npos; start = lf + 1)
        add(start, lf);
    if (start < text.size()) add(start, text.size());
}

void ConfigLineTable::Clear() {
    text_.clear();
    lines_.clear();
    records_.clear();
}

ConfigLineTable::Ref ConfigLineTable::Store(std::string_view text, bool isNew) {
    const Ref ref{std::uint32_t(text_.size()), std::uint32_t(text.size()), isNew};
    text_.append(text);
    return ref;
}

void ConfigLineTable::Append(std::string_view text) {
    lines_.push_back(Store(text, true));
    records_.push_back(lines_.back());
}

void ConfigLineTable::Replace(std::size_t i, std::string_view text) {
    Ref removed = lines_[i];
    removed.isNew = false;
    records_.push_back(removed);
    lines_[i] = Store(text, true);
    records_.push_back(lines_[i]);
}

int LoadConfigFile(ConfigLineTable& table, const char* path) {
    table.Clear();
    OS2FILE* raw = Os2Fopen(path, "rb");
    if (!raw) {
        table.path.clear();
        return 1;
    }
    Stream in(raw);
    table.path = path;
    // Read straight into the text the lines will index, a block at a time.
    constexpr std::size_t kBlock = 1 << 16;
    std::string content;
    for (std::size_t got = kBlock; got == kBlock;) {
        const std::size_t had = content.size();
        if (had > ConfigLineTable::kMaxFileBytes) {
            table.Clear();
            table.path.clear();
            return 1;
        }
        content.resize(had + kBlock);
        got = Os2Fread(content.data() + had, 1, kBlock, in.get());
        content.resize(had + got);
    }
    table.Load(std::move(content));
    return 0;
}

void RemoveConfigTemporaries(const char* path) {
    RemoveLeftoverTemporaries(FolderOf(path));
}

int SaveConfigFile(ConfigLineTable& table, const char* path) {
    const std::string folder = FolderOf(path);
    RemoveLeftoverTemporaries(folder);

    // A read-only CONFIG.SYS is not replaced; its other attributes go over to the new file.
    FILESTATUS3 old{};
    if (DosQueryPathInfo(path, FIL_STANDARD, &old, sizeof old) == NO_ERROR &&
        (old.attrFile & (FILE_READONLY | FILE_DIRECTORY)))
        return 1;

    std::string temporary;
    HFILE file = 0;
    if (!CreateTemporary(folder, temporary, file)) return 1;
    bool done = WriteLines(table, file);
    done = DosClose(file) == NO_ERROR && done;
    if (done && (old.attrFile & (FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED))) {
        FILESTATUS3 status{};
        if (DosQueryPathInfo(temporary.c_str(), FIL_STANDARD, &status, sizeof status) == NO_ERROR) {
            status.attrFile = old.attrFile & (FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED);
            DosSetPathInfo(temporary.c_str(), FIL_STANDARD, &status, sizeof status, 0);
        }
    }
    // The platform's copy over an existing file writes beside it and renames once; the file
    // moves to the new content whole or not at all.
    done = done && DosCopy(temporary.c_str(), path, DCPY_EXISTING) == NO_ERROR;
    DosDelete(temporary.c_str());
    return done ? 0 : 1;
}
