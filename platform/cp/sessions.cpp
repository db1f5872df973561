#include "sessions.h"
#include "ascii_case.h"

#include "cmd/cmd_session.h"
#include "drive_paths.h"
#include "machine_config.h"
#include "queues.h"

#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace cp {

namespace {

// The byte offsets of STARTDATA's fields as OS/2 lays it out with 32-bit pointers: a field is
// given when Length reaches past it.
constexpr USHORT kThroughTermQ = 24;
constexpr USHORT kThroughEnvironment = 28;
constexpr USHORT kThroughSessionType = 32;

struct SessionRun {
    ULONG id = 0;
    PID pid = 0;
    std::string command; // "CMD.EXE " + inputs, for the logs
    std::string inputs;
    std::string termQueue; // empty unless a related child with a TermQ
    cmd::Environment env;
    std::unique_ptr<cmd::SessionPaths> paths;
};

struct SessionTable {
    std::mutex mutex;
    std::vector<std::thread> threads;
    ULONG nextId = 1;

    ~SessionTable() { JoinAll(); }
    void JoinAll() {
        std::vector<std::thread> running;
        {
            std::lock_guard lock(mutex);
            running.swap(threads);
        }
        for (auto& t : running)
            t.join();
    }
};

SessionTable& Sessions() {
    // The machine is loaded first, so that it outlives the session threads that this table
    // joins when the process ends.
    machine::CurrentMachine();
    static SessionTable table;
    return table;
}

std::mutex sessionLogMutex;

void AppendSessionLog(const std::string& line) {
    std::lock_guard lock(sessionLogMutex);
    std::ofstream log(machine::CurrentMachine().folder / "sessions.log", std::ios::app);
    log << line << '\n';
}

bool IsCommandProcessor(const char* program) {
    if (program == nullptr || *program == '\0') return true; // no program: the shell
    std::string name = program;
    auto cut = name.find_last_of("\\/:");
    if (cut != std::string::npos) name.erase(0, cut + 1);
    for (char& c : name)
        c = AsciiUpper(c);
    return name == "CMD.EXE" || name == "CMD";
}

// "/C command" or "/K command" (the latter ends too: nobody can type into this session).
// Anything else starts a shell that reads no input and ends at once.
std::string CommandOf(const std::string& inputs) {
    std::size_t pos = inputs.find_first_not_of(" \t");
    while (pos != std::string::npos && inputs[pos] == '/' && pos + 1 < inputs.size()) {
        char option = AsciiUpper(inputs[pos + 1]);
        if (option == 'C' || option == 'K') return inputs.substr(pos + 2);
        pos = inputs.find_first_of(" \t", pos);
        if (pos != std::string::npos) pos = inputs.find_first_not_of(" \t", pos);
    }
    return "";
}

cmd::Environment ParseEnvironment(const char* block) {
    cmd::Environment env;
    while (block != nullptr && *block != '\0') {
        std::string entry = block;
        block += entry.size() + 1;
        auto eq = entry.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        env[AsciiUpper(entry.substr(0, eq))] = entry.substr(eq + 1);
    }
    return env;
}

void RunSession(SessionRun run) {
    ULONG id = run.id;
    auto console = [id](const std::string& line) {
        AppendSessionLog("[" + std::to_string(id) + "] " + line);
    };
    // Session numbers start again with every run of a program; the time tells runs apart.
    char when[32] = "";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    AppendSessionLog("[" + std::to_string(id) + "] started " + when + ": " + run.command);
    cmd::CmdSession session(*run.paths, run.env, console);
    std::string command = CommandOf(run.inputs);
    int result = command.empty() ? 0 : session.RunCommand(command);
    USHORT resultCode = USHORT(result & 0xFFFF);

    AppendSessionLog("[" + std::to_string(id) + "] ended with result code " +
                     std::to_string(resultCode));
    machine::AppendEvent("session " + std::to_string(id) + " \"" + run.command +
                         "\" ended with result code " + std::to_string(resultCode));
    if (run.termQueue.empty()) return;
    PVOID block = nullptr;
    if (DosAllocMem(&block, sizeof(TERMQELEMENT), PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR)
        return;
    auto* element = static_cast<TERMQELEMENT*>(block);
    element->SessionID = USHORT(id);
    element->ResultCode = resultCode;
    if (WriteSystemQueueElement(run.termQueue, run.pid, 0, sizeof(TERMQELEMENT), block) != NO_ERROR)
        DosFreeMem(block); // the queue was closed meanwhile: nobody waits for the end
}

} // namespace

std::string DefaultSessionEnvironment() {
    char boot = machine::CurrentMachine().bootDrive;
    std::string b(1, boot);
    return "COMSPEC=" + b + ":\\OS2\\CMD.EXE\nOS2_SHELL=" + b + ":\\OS2\\CMD.EXE\nPATH=" + b +
           ":\\OS2;" + b + ":\\OS2\\SYSTEM;" + b + ":\\OS2\\INSTALL;" + b + ":\\;";
}

void WaitForAllSessions() {
    Sessions().JoinAll();
}

} // namespace cp

APIRET DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid) {
    if (psd == nullptr || psd->Length < cp::kThroughTermQ) return ERROR_INVALID_PARAMETER;
    if (!cp::IsCommandProcessor(psd->PgmName)) {
        // Only our command processor runs here; a program that exists on a drive is one we
        // cannot start, anything else is not there.
        cp::ResolvedPath program;
        if (cp::ResolvePath(psd->PgmName, program) == NO_ERROR && program.exists)
            return ERROR_SMG_INVALID_PROGRAM_TYPE;
        return ERROR_FILE_NOT_FOUND;
    }
    if (psd->Length >= cp::kThroughSessionType && psd->SessionType != SSF_TYPE_DEFAULT &&
        psd->SessionType != SSF_TYPE_FULLSCREEN && psd->SessionType != SSF_TYPE_WINDOWABLEVIO)
        return ERROR_SMG_INVALID_PROGRAM_TYPE;

    cp::SessionRun run;
    run.inputs = psd->PgmInputs ? reinterpret_cast<const char*>(psd->PgmInputs) : "";
    run.command = "CMD.EXE " + run.inputs;
    if (psd->Related == SSF_RELATED_CHILD && psd->TermQ != nullptr && psd->TermQ[0] != '\0') {
        run.termQueue = reinterpret_cast<const char*>(psd->TermQ);
        if (!cp::QueueExists(run.termQueue)) return ERROR_QUE_NAME_NOT_EXIST;
    }
    std::string defaults = cp::DefaultSessionEnvironment();
    for (char& c : defaults)
        if (c == '\n') c = '\0';
    defaults.push_back('\0');
    run.env = cp::ParseEnvironment(defaults.c_str());
    if (psd->Length >= cp::kThroughEnvironment && psd->Environment != nullptr)
        for (auto& [key, value] :
             cp::ParseEnvironment(reinterpret_cast<const char*>(psd->Environment)))
            run.env[key] = value;
    run.paths = std::make_unique<cmd::SessionPaths>(cmd::SessionPaths::FromProcess());

    auto& table = cp::Sessions();
    std::lock_guard lock(table.mutex);
    run.id = table.nextId++;
    run.pid = 0x1000 + run.id;
    if (pidSession) *pidSession = run.id;
    if (ppid) *ppid = run.pid;
    try {
        table.threads.emplace_back(cp::RunSession, std::move(run));
    } catch (const std::system_error&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    return NO_ERROR;
}
