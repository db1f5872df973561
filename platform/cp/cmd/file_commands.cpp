// COPY, MD, RD, DEL, CD, TYPE and REN over the machine's drives, through the OS/2 calls only.
#include "cmd_session.h"

#include "drive_paths.h"
#include "os2_cp.h"
#include "os2_stdio.h"

namespace cmd {

namespace {

// Read-only, hidden, system and archived files all match this mask; any entry with the directory
// bit is also dropped afterwards by MatchingFiles.
constexpr ULONG kAnyFile = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED;

// Both vectors are filled in the same loop, so trailingSlash[i] always belongs to paths[i].
struct Arguments {
    std::vector<std::string> paths; // as written, quotes removed
    // Kept per path so COPY can treat a second argument ending in '\' or '/' as a directory even
    // when it does not exist yet.
    std::vector<bool> trailingSlash;
};

// Words that are not switches; "/B" and the like change nothing for us.
Arguments PathArguments(std::string_view rest) {
    Arguments args;
    for (const auto& word : SplitWords(rest)) {
        // Only a word of two or more characters that starts with '/' is a switch; a lone "/" stays
        // a path.
        if (word.size() >= 2 && word[0] == '/') continue;
        std::string path = Unquote(word);
        // An empty path never counts as ending in a slash.
        args.trailingSlash.push_back(!path.empty() && (path.back() == '\\' || path.back() == '/'));
        args.paths.push_back(std::move(path));
    }
    return args;
}

// Expects an absolute "X:\..." path: "C:\A\B" gives "C:\A", while "C:\A" has its last backslash at
// index 2 and gives "C:\", so the root keeps its backslash.
std::string Parent(const std::string& absolute) {
    auto cut = absolute.find_last_of('\\');
    return cut <= 2 ? absolute.substr(0, 3) : absolute.substr(0, cut);
}

// Avoids a doubled separator at a root: Child("C:\", "X") is "C:\X", Child("C:\A", "X") is
// "C:\A\X"; dir must not be empty.
std::string Child(const std::string& dir, const std::string& name) {
    return dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

// The text after the last backslash, e.g. "C:\A\f.txt" gives "f.txt".
std::string LastName(const std::string& absolute) {
    return absolute.substr(absolute.find_last_of('\\') + 1);
}

// True only when DosQueryPathInfo succeeds; status then holds the FIL_STANDARD information.
bool QueryStatus(const std::string& path, FILESTATUS3& status) {
    return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) == NO_ERROR;
}

bool IsDirectory(const std::string& path) {
    FILESTATUS3 status{};
    // A three-character absolute path is a drive root; it counts as a directory exactly when
    // cp::DriveRoot knows that drive, without querying the file system.
    if (path.size() == 3) return !cp::DriveRoot(path[0]).empty(); // "X:\"
    return QueryStatus(path, status) && (status.attrFile & FILE_DIRECTORY) != 0;
}

// The names of the files a pattern matches, in the order the file system lists them.
std::vector<std::string> MatchingFiles(const std::string& pattern) {
    std::vector<std::string> names;
    // The search asks for one entry per call (count = 1); the loop ends when DosFindNext fails or
    // returns no entry.
    HDIR dir = HDIR_CREATE;
    FILEFINDBUF3 found{};
    ULONG count = 1;
    APIRET rc =
        DosFindFirst(pattern.c_str(), &dir, kAnyFile, &found, sizeof found, &count, FIL_STANDARD);
    // A failed DosFindFirst yields an empty list with no handle to close.
    if (rc != NO_ERROR) return names;
    while (rc == NO_ERROR && count == 1) {
        if ((found.attrFile & FILE_DIRECTORY) == 0) names.emplace_back(found.achName);
        // count is in and out: it is reset so each DosFindNext again asks for exactly one entry.
        count = 1;
        rc = DosFindNext(dir, &found, sizeof found, &count);
    }
    DosFindClose(dir);
    return names;
}

// The files a source argument names: a wildcard pattern, a directory (all its files) or a file.
bool SourceFiles(const std::string& source, std::string& dir, std::vector<std::string>& names) {
    // For a pattern, dir is the pattern's parent so the bare names can be joined back with Child;
    // "C:\A\*.TXT" gives dir "C:\A".
    if (cp::HasWildcards(source)) {
        dir = Parent(source);
        names = MatchingFiles(source);
    } else if (IsDirectory(source)) {
        dir = source;
        // A directory argument stands for every file directly in it, not its subdirectories.
        names = MatchingFiles(Child(source, "*"));
    } else {
        FILESTATUS3 status{};
        // Only a single named file that does not exist returns false; a pattern or directory with
        // no files returns true with empty names, so callers also test names.empty().
        if (!QueryStatus(source, status)) return false;
        dir = Parent(source);
        names = {LastName(source)};
    }
    return true;
}

// Returns false so callers can write failed = !Fail(...) to report and record a failure in one
// step; errorLevel stays 1 unless a later success path sets 0.
bool Fail(CmdSession& session, const std::string& message) {
    session.Error(message);
    session.errorLevel = 1;
    return false;
}

} // namespace

void CopyCommand(CmdSession& session, std::string_view rest) {
    bool quoted = false;
    // The quote toggle lets a '+' inside quotes pass as part of a name.
    for (char c : rest) {
        if (c == '"') quoted = !quoted;
        if (c == '+' && !quoted) {
            Fail(session, "Combining files with '+' is not supported by this command processor.");
            return;
        }
    }
    Arguments args = PathArguments(rest);
    if (args.paths.empty() || args.paths.size() > 2) {
        Fail(session, "The syntax of the command is incorrect.");
        return;
    }
    auto source = session.Paths().Absolute(args.paths[0]);
    // With one argument the files go into the session's current directory.
    auto target = args.paths.size() == 2 ? session.Paths().Absolute(args.paths[1])
                                         : std::optional<std::string>(session.Paths().CurrentDir());
    if (!source || !target) {
        Fail(session, CmdSession::ErrorText(ERROR_PATH_NOT_FOUND));
        return;
    }
    if (cp::HasWildcards(*target)) {
        Fail(session, "Wildcards in the target are not supported by this command processor.");
        return;
    }
    std::string dir;
    std::vector<std::string> names;
    if (!SourceFiles(*source, dir, names) || names.empty()) {
        Fail(session, CmdSession::ErrorText(ERROR_FILE_NOT_FOUND));
        // Even a copy that found nothing prints its count line.
        session.Print("        0 file(s) copied.");
        return;
    }
    // intoDir holds with one argument, with an existing directory as target, or with a second
    // argument ending in a slash.
    bool intoDir = args.paths.size() == 1 || IsDirectory(*target) ||
                   (args.paths.size() == 2 && args.trailingSlash[1]);
    if (names.size() > 1 && !intoDir) {
        Fail(session, "The target of several files must be a directory.");
        return;
    }
    int copied = 0;
    bool failed = false;
    for (const auto& name : names) {
        std::string from = Child(dir, name);
        std::string to = intoDir ? Child(*target, name) : *target;
        // Case is ignored, so "C:\A\X.TXT" and "c:\a\x.txt" are the same file; only paths spelled
        // alike after Absolute are caught.
        if (cp::EqualsIgnoringCase(from, to)) {
            failed = !Fail(session, "The file cannot be copied onto itself.");
            continue;
        }
        // DCPY_EXISTING lets the copy replace a target file that already exists.
        APIRET rc = DosCopy(from.c_str(), to.c_str(), DCPY_EXISTING);
        if (rc != NO_ERROR) {
            failed = !Fail(session, CmdSession::ErrorText(rc));
            continue;
        }
        // Source names are listed only when several files are copied.
        if (names.size() > 1) session.Print(from);
        ++copied;
    }
    session.Print("        " + std::to_string(copied) + " file(s) copied.");
    // Each failed file has already set errorLevel to 1 through Fail, and the count line still
    // reports the files that did copy.
    if (!failed) session.errorLevel = 0;
}

namespace {

// MD and RD: one directory call per path argument; errorlevel 0 only when every one succeeded.
void ForEachDirectory(CmdSession& session, std::string_view rest, APIRET (*call)(PCSZ)) {
    // Keeps going after a failure, so every bad path gets its own message.
    Arguments args = PathArguments(rest);
    if (args.paths.empty()) {
        Fail(session, "The syntax of the command is incorrect.");
        return;
    }
    bool failed = false;
    for (const auto& name : args.paths) {
        auto path = session.Paths().Absolute(name);
        // A name that cannot be resolved is reported as ERROR_PATH_NOT_FOUND without calling the
        // directory function.
        APIRET rc = path ? call(path->c_str()) : ERROR_PATH_NOT_FOUND;
        if (rc != NO_ERROR) failed = !Fail(session, CmdSession::ErrorText(rc));
    }
    if (!failed) session.errorLevel = 0;
}

// Fits DosCreateDir to the one-argument signature ForEachDirectory takes, passing no extended
// attributes.
APIRET CreateDir(PCSZ path) {
    return DosCreateDir(path, nullptr);
}

} // namespace

void MakeDirCommand(CmdSession& session, std::string_view rest) {
    ForEachDirectory(session, rest, CreateDir);
}

void RemoveDirCommand(CmdSession& session, std::string_view rest) {
    ForEachDirectory(session, rest, DosDeleteDir);
}

// Each argument may be a pattern, a directory or a file; a directory argument deletes the files in
// it, not the directory itself.
void DeleteCommand(CmdSession& session, std::string_view rest) {
    Arguments args = PathArguments(rest);
    if (args.paths.empty()) {
        Fail(session, "The syntax of the command is incorrect.");
        return;
    }
    bool failed = false;
    for (const auto& name : args.paths) {
        auto path = session.Paths().Absolute(name);
        std::string dir;
        std::vector<std::string> names;
        if (!path || !SourceFiles(*path, dir, names) || names.empty()) {
            failed = !Fail(session, CmdSession::ErrorText(ERROR_FILE_NOT_FOUND));
            continue;
        }
        for (const auto& file : names) {
            APIRET rc = DosDelete(Child(dir, file).c_str());
            // A file that cannot be deleted does not stop the remaining files or arguments.
            if (rc != NO_ERROR) failed = !Fail(session, CmdSession::ErrorText(rc));
        }
    }
    if (!failed) session.errorLevel = 0;
}

// With no argument, or with a bare "X:", CD only prints a directory and leaves errorLevel
// unchanged.
void ChangeDirCommand(CmdSession& session, std::string_view rest) {
    std::string name = Unquote(Trim(rest));
    if (name.empty()) {
        session.Print(session.Paths().CurrentDir());
        return;
    }
    if (name.size() == 2 && name[1] == ':') {
        // Absolute("D:") resolves to drive D's current directory, which is what gets printed;
        // nothing changes.
        auto path = session.Paths().Absolute(name);
        if (!path) {
            Fail(session, CmdSession::ErrorText(ERROR_INVALID_DRIVE));
            return;
        }
        session.Print(*path);
        return;
    }
    auto path = session.Paths().Absolute(name);
    if (!path || !IsDirectory(*path)) {
        Fail(session, CmdSession::ErrorText(ERROR_PATH_NOT_FOUND));
        return;
    }
    // Only the directory remembered for that path's drive changes; the session's current drive
    // stays as it was.
    session.Paths().SetDir(*path);
    session.errorLevel = 0;
}

// Each file is read in chunks of up to 1023 characters; a chunk without a trailing newline is
// joined to the next, so long lines print whole, with CR and LF stripped before Print.
void TypeCommand(CmdSession& session, std::string_view rest) {
    Arguments args = PathArguments(rest);
    if (args.paths.empty()) {
        Fail(session, "The syntax of the command is incorrect.");
        return;
    }
    for (const auto& name : args.paths) {
        auto path = session.Paths().Absolute(name);
        OS2FILE* f = path ? Os2Fopen(path->c_str(), "rb") : nullptr;
        if (f == nullptr) {
            Fail(session, CmdSession::ErrorText(ERROR_FILE_NOT_FOUND));
            continue;
        }
        char buffer[1024];
        std::string line;
        bool printed = true; // false once the output failed (a full disk): TYPE stops
        while (printed && Os2Fgets(buffer, sizeof buffer, f) != nullptr) {
            line += buffer;
            if (line.back() != '\n') continue;
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            printed = session.Print(line);
            line.clear();
        }
        // A last line with no newline at the end of the file is still printed.
        if (printed && !line.empty()) printed = session.Print(line);
        Os2Fclose(f);
        // A missing file only reports and moves on, but a failed Print ends TYPE for all remaining
        // files.
        if (!printed) return;
    }
}

void RenameCommand(CmdSession& session, std::string_view rest) {
    Arguments args = PathArguments(rest);
    // The new name must be bare: no '\', '/' or ':', since it is placed beside the source.
    if (args.paths.size() != 2 || args.paths[1].find_first_of("\\/:") != std::string::npos) {
        Fail(session, "The syntax of the command is incorrect.");
        return;
    }
    auto path = session.Paths().Absolute(args.paths[0]);
    APIRET rc = ERROR_PATH_NOT_FOUND;
    // REN C:\A\X.TXT Y.TXT becomes DosMove("C:\A\X.TXT", "C:\A\Y.TXT").
    if (path) rc = DosMove(path->c_str(), Child(Parent(*path), args.paths[1]).c_str());
    if (rc != NO_ERROR) {
        Fail(session, CmdSession::ErrorText(rc));
        return;
    }
    session.errorLevel = 0;
}

} // namespace cmd
