// Our CMD.EXE: runs one command line (what "/c" gives) and the batch files it names, over the
// machine's drives through the OS/2 calls. It never starts a host program: a name that is
// neither one of our commands nor a batch file is an error.
#pragma once

#include "command_line.h"
#include "session_paths.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct OS2FILE;

namespace cmd {

// The most lines one session runs before it is stopped: a GOTO loop must not run forever.
constexpr long kMaxExecutedLines = 100000;
// CALL nesting deeper than this is refused.
constexpr int kMaxCallDepth = 32;

class CmdSession {
public:
    using ConsoleSink = std::function<void(const std::string& line)>;

    CmdSession(SessionPaths paths, Environment env, ConsoleSink console,
               long maxLines = kMaxExecutedLines);

    // Runs the line as "CMD.EXE /C line" would; returns the process's result code.
    int RunCommand(const std::string& line);

    // For the commands.
    SessionPaths& Paths() { return paths_; }
    Environment& Env() { return env_; }
    int errorLevel = 0;
    // The command's output, redirected or not. False once a redirected output failed (a full
    // disk): a command that prints much stops then; the failure is reported when it ends.
    bool Print(const std::string& line);
    void Error(const std::string& line); // always to the console
    // Error text for an OS/2 return code, "SYS0002: The system cannot find the file specified."
    static std::string ErrorText(unsigned long rc);

private:
    struct Batch {
        std::string path;
        std::vector<std::string> args; // %0 first
        std::vector<std::string> lines;
        std::size_t next = 0;
    };
    enum class Flow { Next, EndBatch, ExitSession };

    Flow RunBatch(const std::string& path, std::vector<std::string> args);
    Flow Execute(const std::string& line, Batch* batch); // an expanded line
    Flow ExecuteBuiltin(const std::string& name, std::string_view rest, Batch* batch, bool& found);
    Flow If(std::string_view rest, Batch* batch);
    Flow Goto(std::string_view rest, Batch* batch);
    Flow Exit(std::string_view rest);
    Flow Call(std::string_view rest);
    Flow RunProgram(const std::string& word, std::string_view rest, bool call);
    // A command's output redirection, undone by EndOutput (they nest: CALL x > a.log, and
    // inside x, ECHO y > b.txt).
    struct OutputState {
        OS2FILE* redirect = nullptr;
        bool discard = false;
        OS2FILE* opened = nullptr;
        unsigned long error = 0;
    };
    bool BeginOutput(const CommandText& command, OutputState& saved);
    void EndOutput(const OutputState& saved);
    std::optional<std::string> FindBatchFile(const std::string& name) const;
    bool ReadBatchFile(const std::string& path, std::vector<std::string>& lines);

    SessionPaths paths_;
    Environment env_;
    ConsoleSink console_;
    long maxLines_;
    long executedLines_ = 0;
    int callDepth_ = 0;
    bool echo_ = true;
    int exitCode_ = 0;
    OS2FILE* redirect_ = nullptr;   // while a command's output goes to a file
    bool discardOutput_ = false;    // while it goes to NUL
    unsigned long outputError_ = 0; // why the redirected output failed, 0 while it works
};

// The commands that work on files and directories, run with the text after their name.
void CopyCommand(CmdSession& session, std::string_view rest);
void MakeDirCommand(CmdSession& session, std::string_view rest);
void RemoveDirCommand(CmdSession& session, std::string_view rest);
void DeleteCommand(CmdSession& session, std::string_view rest);
void ChangeDirCommand(CmdSession& session, std::string_view rest);
void TypeCommand(CmdSession& session, std::string_view rest);
void RenameCommand(CmdSession& session, std::string_view rest);

} // namespace cmd
