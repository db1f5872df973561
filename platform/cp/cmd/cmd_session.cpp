/*
 * Runs one command line and the batch files it names. RunCommand passes the line to Execute, which
 * drops '@', handles a drive change, REM, IF, CALL and the built-ins, and otherwise treats the
 * first word as a batch file for RunProgram. RunProgram finds the file, sets up any output
 * redirection and has RunBatch read it and feed each expanded line back to Execute, so batch
 * files, IF and CALL all recurse through Execute. The Flow value passed back up says whether to go
 * on, end the current batch file or end the session. Print writes through the redirection state
 * that BeginOutput saves and EndOutput restores around each command.
 */
#include "cmd_session.h"

#include "host_errors.h"
#include "os2_cp.h"
#include "os2_stdio.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace cmd {

namespace {

// name is compared with the command word after it has been upper-cased; run gets the text after
// the name with the redirection already split off.
struct Builtin {
    const char* name;
    void (*run)(CmdSession&, std::string_view);
};

// Aliases share a handler. ExecuteBuiltin searches this table and gives every entry the same
// redirection handling.
const Builtin kFileCommands[] = {
    {"COPY", CopyCommand},    {"MD", MakeDirCommand},      {"MKDIR", MakeDirCommand},
    {"RD", RemoveDirCommand}, {"RMDIR", RemoveDirCommand}, {"DEL", DeleteCommand},
    {"ERASE", DeleteCommand}, {"CD", ChangeDirCommand},    {"CHDIR", ChangeDirCommand},
    {"TYPE", TypeCommand},    {"REN", RenameCommand},      {"RENAME", RenameCommand},
};

// The command name ends at the first other character, so "ECHO." gives the name "ECHO" and the
// rest ".".
bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           cp::EqualsIgnoringCase(std::string_view(text).substr(text.size() - suffix.size()),
                                  suffix);
}

bool IsBatchName(const std::string& name) {
    return EndsWithNoCase(name, ".CMD") || EndsWithNoCase(name, ".BAT");
}

// True only for a path that exists and is not a directory.
bool IsFile(const std::string& path) {
    FILESTATUS3 status{};
    return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) == NO_ERROR &&
           (status.attrFile & FILE_DIRECTORY) == 0;
}

// The base name of the last component, for messages.
std::string LastName(const std::string& path) {
    // Cuts after the last backslash, slash or colon: "C:\A\B.CMD" and "C:B.CMD" both give "B.CMD".
    auto cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

CmdSession::CmdSession(SessionPaths paths, Environment env, ConsoleSink console, long maxLines)
    : paths_(std::move(paths)), env_(std::move(env)), console_(std::move(console)),
      maxLines_(maxLines) {}

// Known codes get their own text and any other code the generic one. The number is rc modulo
// 10000, zero-padded to four digits, so 2 gives "SYS0002: " and 10002 gives the same prefix.
std::string CmdSession::ErrorText(unsigned long rc) {
    const char* text;
    switch (rc) {
    case ERROR_FILE_NOT_FOUND:
        text = "The system cannot find the file specified.";
        break;
    case ERROR_PATH_NOT_FOUND:
        text = "The system cannot find the path specified.";
        break;
    case ERROR_ACCESS_DENIED:
        text = "Access is denied.";
        break;
    case ERROR_INVALID_DRIVE:
        text = "The system cannot find the drive specified.";
        break;
    case ERROR_CURRENT_DIRECTORY:
        text = "The directory cannot be removed.";
        break;
    case ERROR_SHARING_VIOLATION:
        text = "The process cannot access the file because it is being used by another process.";
        break;
    case ERROR_DISK_FULL:
        text = "There is not enough space on the disk.";
        break;
    case ERROR_INVALID_NAME:
        text = "The file name, directory name, or volume label syntax is incorrect.";
        break;
    case ERROR_FILENAME_EXCED_RANGE:
        text = "The file name or extension is too long.";
        break;
    case ERROR_DIR_NOT_EMPTY:
        text = "The directory is not empty.";
        break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        text = "The file already exists.";
        break;
    default:
        text = "The command failed.";
        break;
    }
    char number[32];
    std::snprintf(number, sizeof number, "SYS%04lu: ", rc % 10000);
    return number + std::string(text);
}

bool CmdSession::Print(const std::string& line) {
    // Discarded output counts as written. Once outputError_ is set, every later Print fails
    // without writing, so the first error is the one EndOutput reports.
    if (discardOutput_) return true;
    if (redirect_ != nullptr) {
        if (outputError_) return false;
        if (Os2Fputs(line.c_str(), redirect_) == EOF || Os2Fputs("\r\n", redirect_) == EOF) {
            outputError_ = cp::ErrorFromErrno(errno);
            return false;
        }
        return true;
    }
    console_(line);
    return true;
}

void CmdSession::Error(const std::string& line) {
    // Errors ignore both redirection and NUL, so they always reach the console.
    console_(line);
}

int CmdSession::RunCommand(const std::string& line) {
    // The command line itself is never echoed; its variables were expanded by whoever built it.
    Flow flow = Execute(line, nullptr);
    // EXIT without /B yields its exit code; anything else yields the error level, so a batch file
    // ending in "EXIT /B 3" makes RunCommand return 3.
    return flow == Flow::ExitSession ? exitCode_ : errorLevel;
}

// Reads in 1024-byte pieces and joins them until a piece ends in '\n', so longer lines stay whole;
// trailing CR and LF are stripped. Returns false only when the file cannot be opened.
bool CmdSession::ReadBatchFile(const std::string& path, std::vector<std::string>& lines) {
    OS2FILE* f = Os2Fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char buffer[1024];
    std::string line;
    bool pending = false;
    while (Os2Fgets(buffer, sizeof buffer, f) != nullptr) {
        line += buffer;
        pending = true;
        if (!line.empty() && line.back() == '\n') {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            lines.push_back(std::move(line));
            line.clear();
            pending = false;
        }
    }
    // A last line with no newline is kept as well.
    if (pending) lines.push_back(std::move(line));
    Os2Fclose(f);
    // Ctrl+Z ends a batch file, as it ends any text file of DOS descent.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto z = lines[i].find('\x1a');
        if (z != std::string::npos) {
            // The line holding Ctrl+Z keeps what comes before it; every later line is dropped.
            lines[i].resize(z);
            lines.resize(i + 1);
            break;
        }
    }
    return true;
}

CmdSession::Flow CmdSession::RunBatch(const std::string& path, std::vector<std::string> args) {
    Batch batch;
    batch.path = path;
    batch.args = std::move(args);
    if (!ReadBatchFile(path, batch.lines)) {
        Error(ErrorText(ERROR_FILE_NOT_FOUND));
        errorLevel = 1;
        return Flow::EndBatch;
    }
    while (batch.next < batch.lines.size()) {
        // executedLines_ is never reset, so the limit covers every batch file and CALL in the
        // session together, label and blank lines included. Passing it ends the whole session with
        // exit code 1.
        if (++executedLines_ > maxLines_) {
            Error("The batch file was stopped after " + std::to_string(maxLines_) +
                  " lines: it does not end.");
            exitCode_ = 1;
            return Flow::ExitSession;
        }
        // next is advanced before the line runs, so a GOTO in it can overwrite next and take
        // effect.
        const std::string& raw = batch.lines[batch.next++];
        std::string_view text = TrimLeft(raw);
        if (text.empty() || text.front() == ':') continue;
        // '@' hides only this line's echo; it leaves echo_ unchanged.
        bool quiet = text.front() == '@';
        if (quiet) text = TrimLeft(text.substr(1));
        auto expanded = ExpandBatchLine(text, batch.args, env_);
        // The echo shows the current directory in brackets; a line too long to expand is shown
        // unexpanded.
        if (echo_ && !quiet)
            console_("[" + paths_.CurrentDir() + "]" + (expanded ? *expanded : std::string(text)));
        // A line too long to expand sets the error level to 1, and the batch file goes on with the
        // next line.
        if (!expanded) {
            Error("The command line is too long.");
            errorLevel = 1;
            continue;
        }
        Flow flow = Execute(*expanded, &batch);
        // EndBatch and ExitSession stop this file at once; its Batch is local and is dropped with
        // it.
        if (flow != Flow::Next) return flow;
    }
    return Flow::Next;
}

CmdSession::Flow CmdSession::Execute(const std::string& line, Batch* batch) {
    std::string_view text = TrimLeft(line);
    // Leading '@' is dropped here as well, because lines from RunCommand and from IF reach Execute
    // without passing through RunBatch.
    while (!text.empty() && text.front() == '@')
        text = TrimLeft(text.substr(1));
    if (text.empty() || text.front() == ':') return Flow::Next;

    std::size_t nameEnd = 0;
    while (nameEnd < text.size() && IsNameChar(text[nameEnd]))
        ++nameEnd;
    std::string name = cp::AsciiUpper(text.substr(0, nameEnd));
    std::string_view rest = text.substr(nameEnd);

    // "D:" alone changes the session's current drive.
    if (name.size() == 1 && rest.size() >= 1 && rest[0] == ':' && Trim(rest.substr(1)).empty()) {
        if (!paths_.SetDrive(name[0])) {
            Error(ErrorText(ERROR_INVALID_DRIVE));
            errorLevel = 1;
        }
        return Flow::Next;
    }
    bool delimited = rest.empty() || IsBlank(rest[0]) || std::strchr(".\\/;,=(", rest[0]);
    if (!name.empty() && delimited) {
        if (name == "REM") return Flow::Next;
        if (name == "IF") return If(rest, batch);
        if (name == "CALL") return Call(rest);
        bool found = false;
        Flow flow = ExecuteBuiltin(name, rest, batch, found);
        if (found) return flow;
    }
    // Otherwise the first word, quotes included, names a batch file, and the text after it and its
    // blanks is passed as its arguments.
    std::size_t pos = 0;
    std::string word = NextWord(text, pos);
    return RunProgram(word, text.substr(pos), false);
}

CmdSession::Flow CmdSession::ExecuteBuiltin(const std::string& name, std::string_view rest,
                                            Batch* batch, bool& found) {
    // found stays true for every name handled here and is cleared only for an unknown name, which
    // sends Execute on to RunProgram.
    found = true;
    // GOTO, EXIT, SHIFT and CLS return before SplitRedirection, so a '>' on their line is not
    // treated as a redirection.
    if (name == "GOTO") return Goto(rest, batch);
    if (name == "EXIT") return Exit(rest);
    if (name == "SHIFT") {
        // Drops %0, so {x.cmd, a, b} becomes {a, b} and %0 then expands to "a"; outside a batch
        // file nothing changes.
        if (batch != nullptr && !batch->args.empty()) batch->args.erase(batch->args.begin());
        return Flow::Next;
    }
    if (name == "CLS") return Flow::Next;

    const Builtin* file = nullptr;
    for (const auto& b : kFileCommands)
        if (name == b.name) file = &b;
    if (file == nullptr && name != "ECHO" && name != "SET" && name != "PAUSE") {
        found = false;
        return Flow::Next;
    }

    // A rejected redirection ('<', '|', '&' or a bad target) sets the error level to 1 and the
    // command does not run.
    CommandText command = SplitRedirection(rest);
    if (!command.error.empty()) {
        Error(command.error);
        errorLevel = 1;
        return Flow::Next;
    }
    OutputState saved;
    // BeginOutput has already reported its failure and set the error level.
    if (!BeginOutput(command, saved)) return Flow::Next;

    std::string_view args = command.text;
    if (file != nullptr) {
        file->run(*this, args);
    } else if (name == "ECHO") {
        std::string_view words = Trim(args);
        // With nothing but blanks after ECHO, the echo state is shown.
        if (words.empty() && (args.empty() || IsBlank(args[0]))) {
            Print(echo_ ? "ECHO is on." : "ECHO is off.");
        } else if (cp::EqualsIgnoringCase(words, "ON") && IsBlank(args[0])) {
            echo_ = true;
        } else if (cp::EqualsIgnoringCase(words, "OFF") && IsBlank(args[0])) {
            echo_ = false;
        } else {
            // "ECHO hi" prints "hi", "ECHO  hi" prints " hi", and "ECHO." prints an empty line.
            Print(std::string(args.substr(1))); // the separator after ECHO is not echoed
        }
    } else if (name == "PAUSE") {
        Print("Press any key when ready . . ."); // nobody can press one in this session
    } else {                                     // SET
        std::string_view assignment = TrimLeft(args);
        auto eq = assignment.find('=');
        if (eq == std::string_view::npos) {
            // Without '=', variables whose names begin with the upper-cased text are listed; "SET"
            // alone lists them all because the empty prefix matches every name.
            std::string prefix = cp::AsciiUpper(Trim(assignment));
            for (const auto& [key, value] : env_)
                if (key.compare(0, prefix.size(), prefix) == 0) Print(key + "=" + value);
        } else {
            // The key is upper-cased but not trimmed, so "SET A = 1" stores the key "A " with the
            // value " 1"; an empty value removes the variable.
            std::string key = cp::AsciiUpper(assignment.substr(0, eq));
            std::string value(assignment.substr(eq + 1));
            if (key.empty()) {
                Error("The syntax of the command is incorrect.");
                errorLevel = 1;
            } else if (value.empty()) {
                env_.erase(key);
            } else {
                env_[key] = value;
            }
        }
    }
    // Each command that got past BeginOutput ends here, so the outer output state comes back even
    // when the command failed.
    EndOutput(saved);
    return Flow::Next;
}

bool CmdSession::BeginOutput(const CommandText& command, OutputState& saved) {
    // opened stays null unless a file is opened below, so EndOutput closes only what this call
    // opened.
    saved = OutputState{redirect_, discardOutput_, nullptr, outputError_};
    if (!command.output) return true;
    if (cp::EqualsIgnoringCase(command.output->target, "NUL") ||
        cp::EqualsIgnoringCase(command.output->target, "\\DEV\\NUL")) {
        // NUL opens no file; the discard flag is put back by EndOutput.
        discardOutput_ = true;
        return true;
    }
    // A target that cannot be resolved is reported as a path not found and one that cannot be
    // opened as access denied; the state is untouched, so nothing needs undoing.
    auto path = paths_.Absolute(command.output->target);
    OS2FILE* target =
        path ? Os2Fopen(path->c_str(), command.output->append ? "ab" : "wb") : nullptr;
    if (target == nullptr) {
        Error(ErrorText(path ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND));
        errorLevel = 1;
        return false;
    }
    saved.opened = target;
    redirect_ = target;
    // The outer output's error stays in saved.error and is put back afterwards, so a failure
    // inside a nested redirection does not carry over to the outer one.
    outputError_ = 0;
    discardOutput_ = false;
    return true;
}

void CmdSession::EndOutput(const OutputState& saved) {
    if (saved.opened != nullptr) {
        // What the buffer still held is written now; a full disk shows here too.
        if (Os2Fclose(saved.opened) != 0 && !outputError_) outputError_ = cp::ErrorFromErrno(errno);
        if (outputError_) {
            Error(ErrorText(outputError_));
            errorLevel = 1;
        }
        outputError_ = saved.error;
    }
    redirect_ = saved.redirect;
    discardOutput_ = saved.discard;
}

// Parses an optional /I, an optional NOT, then EXIST name, ERRORLEVEL n or string1==string2, and
// runs the rest of the line as the command when the result differs from NOT.
CmdSession::Flow CmdSession::If(std::string_view rest, Batch* batch) {
    std::size_t pos = 0;
    std::size_t wordStart = 0;
    // wordStart keeps where the last word began, because the string comparison rescans from there
    // with its own rules.
    auto nextWord = [&] {
        while (pos < rest.size() && IsBlank(rest[pos]))
            ++pos;
        wordStart = pos;
        return NextWord(rest, pos);
    };
    std::string word = nextWord();
    bool ignoreCase = false;
    if (cp::EqualsIgnoringCase(word, "/I")) {
        ignoreCase = true;
        word = nextWord();
    }
    bool negate = false;
    if (cp::EqualsIgnoringCase(word, "NOT")) {
        negate = true;
        word = nextWord();
    }
    bool condition;
    auto syntaxError = [this] {
        Error("The syntax of the command is incorrect.");
        errorLevel = 1;
        return Flow::Next;
    };
    if (cp::EqualsIgnoringCase(word, "EXIST")) {
        std::string name = Unquote(NextWord(rest, pos));
        if (name.empty()) return syntaxError();
        auto path = paths_.Absolute(name);
        condition = false;
        if (path) {
            HDIR dir = HDIR_CREATE;
            FILEFINDBUF3 found{};
            ULONG count = 1;
            ULONG all = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED;
            // A wildcard search covers every attribute, directories included; if it finds nothing,
            // DosQueryPathInfo is asked as well, so a path the search does not report can still
            // count as existing.
            condition = DosFindFirst(path->c_str(), &dir, all, &found, sizeof found, &count,
                                     FIL_STANDARD) == NO_ERROR;
            if (condition) DosFindClose(dir);
            if (!condition) {
                FILESTATUS3 status{};
                condition = DosQueryPathInfo(path->c_str(), FIL_STANDARD, &status, sizeof status) ==
                            NO_ERROR;
            }
        }
    } else if (cp::EqualsIgnoringCase(word, "ERRORLEVEL")) {
        std::string number = NextWord(rest, pos);
        char* end = nullptr;
        // True when errorLevel is at least the number, so "IF ERRORLEVEL 1" holds for 1, 2 and up;
        // a missing number or trailing text such as "1x" is a syntax error.
        long level = std::strtol(number.c_str(), &end, 10);
        if (number.empty() || *end != '\0') return syntaxError();
        condition = errorLevel >= level;
    } else {
        // string1==string2: the words may hold "==" only inside quotes.
        std::size_t start = wordStart;
        std::size_t i = start;
        bool quoted = false;
        // Quotes stay part of the operands: in "a b"==x the left side is "a b" with its quotes, so
        // it equals "a b" only when that side is quoted too.
        while (i < rest.size() &&
               (quoted || (!IsBlank(rest[i]) && rest.compare(i, 2, "==") != 0))) {
            if (rest[i] == '"') quoted = !quoted;
            ++i;
        }
        std::string left(rest.substr(start, i - start));
        while (i < rest.size() && IsBlank(rest[i]))
            ++i;
        if (rest.compare(i, 2, "==") != 0) return syntaxError();
        i += 2;
        pos = i;
        std::string right = NextWord(rest, pos);
        if (right.empty()) return syntaxError();
        condition = ignoreCase ? cp::EqualsIgnoringCase(left, right) : left == right;
    }
    std::string_view command = TrimLeft(rest.substr(pos));
    // A missing command is a syntax error even when the condition is false.
    if (command.empty()) return syntaxError();
    // The command is skipped when the condition equals the negation: true with NOT, or false
    // without it.
    if (condition == negate) return Flow::Next;
    // The command runs with the same batch, so a GOTO after IF still jumps.
    return Execute(std::string(command), batch);
}

CmdSession::Flow CmdSession::Goto(std::string_view rest, Batch* batch) {
    std::size_t pos = 0;
    std::string label = NextWord(rest, pos);
    // Leading colons are dropped, so "GOTO :end" and "GOTO end" are the same.
    while (!label.empty() && label.front() == ':')
        label.erase(0, 1);
    if (batch == nullptr) return Flow::Next;
    if (label.empty()) {
        Error("The syntax of the command is incorrect.");
        errorLevel = 1;
        return Flow::EndBatch;
    }
    // The search starts at the first line, and the first label whose first word matches, ignoring
    // case, wins; ":end here" matches "end". Execution goes on after the label line.
    for (std::size_t i = 0; i < batch->lines.size(); ++i) {
        std::string_view line = TrimLeft(batch->lines[i]);
        if (line.empty() || line.front() != ':') continue;
        std::size_t p = 0;
        if (cp::EqualsIgnoringCase(NextWord(line.substr(1), p), label)) {
            batch->next = i + 1;
            return Flow::Next;
        }
    }
    // An unknown label ends the batch file with error level 1.
    Error("The label " + label + " was not found in " + LastName(batch->path) + ".");
    errorLevel = 1;
    return Flow::EndBatch;
}

CmdSession::Flow CmdSession::Exit(std::string_view rest) {
    std::vector<std::string> words = SplitWords(rest);
    // With /B only the current batch file ends and the code becomes the error level; otherwise the
    // session ends with the code as its exit code. The code defaults to the error level, and text
    // that strtol cannot read gives 0.
    bool batchOnly = !words.empty() && cp::EqualsIgnoringCase(words[0], "/B");
    if (batchOnly) words.erase(words.begin());
    int code = errorLevel;
    if (!words.empty()) code = int(std::strtol(words[0].c_str(), nullptr, 10));
    if (batchOnly) {
        errorLevel = code;
        return Flow::EndBatch;
    }
    exitCode_ = code;
    return Flow::ExitSession;
}

CmdSession::Flow CmdSession::Call(std::string_view rest) {
    std::size_t pos = 0;
    std::string word = NextWord(rest, pos);
    if (word.empty()) return Flow::Next;
    std::string name = Unquote(word);
    // CALL of something that is not a batch file runs the rest as a line of its own with no batch,
    // so a GOTO in it does nothing.
    if (!IsBatchName(name) && !FindBatchFile(name)) return Execute(std::string(rest), nullptr);
    return RunProgram(word, rest.substr(pos), true);
}

std::optional<std::string> CmdSession::FindBatchFile(const std::string& name) const {
    // A name with a drive or directory part is tried only as given; a bare name is tried in the
    // current directory first, then in each non-empty PATH entry in order.
    bool hasDir = name.find_first_of("\\/:") != std::string::npos;
    std::vector<std::string> dirs{""};
    if (!hasDir) {
        auto it = env_.find("PATH");
        if (it != env_.end()) {
            std::string_view list = it->second;
            while (!list.empty()) {
                auto semi = list.find(';');
                std::string dir(Trim(list.substr(0, semi)));
                if (!dir.empty()) dirs.push_back(dir + "\\");
                list = semi == std::string_view::npos ? "" : list.substr(semi + 1);
            }
        }
    }
    std::vector<std::string> candidates;
    // A name with another extension gets no candidates, so "X.EXE" is never found; "BUILD" tries
    // BUILD.CMD before BUILD.BAT in each directory.
    if (IsBatchName(name))
        candidates = {name};
    else if (LastName(name).find('.') == std::string::npos)
        candidates = {name + ".CMD", name + ".BAT"};
    for (const auto& dir : dirs)
        for (const auto& candidate : candidates) {
            auto path = paths_.Absolute(dir + candidate);
            if (path && IsFile(*path)) return path;
        }
    return std::nullopt;
}

CmdSession::Flow CmdSession::RunProgram(const std::string& word, std::string_view rest, bool call) {
    std::string name = Unquote(word);
    auto path = FindBatchFile(name);
    if (!path) {
        Error("SYS1041: The name " + name +
              " is not recognized as an internal or external command, operable program or batch "
              "file.");
        errorLevel = 1;
        return Flow::Next;
    }
    // callDepth_ counts both CALL and plain starts, and going too deep ends the calling batch
    // file.
    if (callDepth_ >= kMaxCallDepth) {
        Error("Batch files are nested too deeply.");
        errorLevel = 1;
        return Flow::EndBatch;
    }
    // A redirection on the line takes the whole batch file's output.
    CommandText command = SplitRedirection(rest);
    if (!command.error.empty()) {
        Error(command.error);
        errorLevel = 1;
        return Flow::Next;
    }
    // %0 is the word as typed, quotes included.
    std::vector<std::string> args{word};
    for (auto& a : SplitWords(command.text))
        args.push_back(a);
    OutputState saved;
    if (!BeginOutput(command, saved)) return Flow::Next;
    ++callDepth_;
    Flow flow = RunBatch(*path, std::move(args));
    --callDepth_;
    EndOutput(saved);
    // ExitSession passes through; an EndBatch from the inner file ends only that file.
    if (flow == Flow::ExitSession) return flow;
    // Without CALL the new batch file takes the place of the running one.
    return call ? Flow::Next : Flow::EndBatch;
}

} // namespace cmd
