/*
 * Starts CMD.EXE with the given arguments as an invisible background child session, and blocks
 * until the system posts the session's end to a queue created for it. Each step runs only when the
 * ones before it succeeded, and `failed` keeps the first error code. The queue is closed whenever
 * it was made. Any failure shows a notice with the code and returns 1.
 */
#include "setup_script.h"

#include "message_boxes.h"
#include "os2.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

constexpr const char kTerminationQueue[] = "\\QUEUES\\CHILD.QUE";
constexpr ULONG kObjectBufferSize = 256;
// The start record up to and including ObjectBuffLen, as the system lays it out.
constexpr USHORT kStartDataLength = 60;

} // namespace

int RunSetupScript(const char* arguments) {
    APIRET failed = NO_ERROR;
    HQUEUE queue = 0;
    APIRET rc = DosCreateQueue(&queue, QUE_FIFO | QUE_CONVERT_ADDRESS, kTerminationQueue);
    const bool queueCreated = rc == NO_ERROR;
    if (!queueCreated) failed = rc;

    if (failed == NO_ERROR) {
        char title[] = "";
        char program[] = "CMD.EXE";
        // STARTDATA takes non-const pointers, so the names are copied into writable arrays. sizeof
        // counts the terminating zero, and std::copy copies it too.
        char queueName[sizeof kTerminationQueue];
        std::copy(std::begin(kTerminationQueue), std::end(kTerminationQueue), queueName);
        // The arguments are copied into a string the session start can point into; it lives until
        // the session call returns.
        std::string inputs = arguments;
        char objectBuffer[kObjectBufferSize] = {};

        STARTDATA start{};
        start.Length = kStartDataLength;
        start.Related = SSF_RELATED_CHILD;
        start.FgBg = SSF_FGBG_BACK;
        start.TraceOpt = SSF_TRACEOPT_NONE;
        start.PgmTitle = title;
        start.PgmName = program;
        start.PgmInputs = reinterpret_cast<PBYTE>(inputs.data());
        start.TermQ = reinterpret_cast<PBYTE>(queueName);
        start.Environment = nullptr;
        start.InheritOpt = SSF_INHERTOPT_SHELL;
        start.SessionType = SSF_TYPE_WINDOWABLEVIO;
        start.IconFile = nullptr;
        start.PgmHandle = 0;
        start.PgmControl = SSF_CONTROL_INVISIBLE;
        start.InitXPos = start.InitYPos = start.InitXSize = start.InitYSize = 0;
        start.Reserved = 0;
        start.ObjectBuffer = objectBuffer;
        start.ObjectBuffLen = kObjectBufferSize;

        ULONG session = 0;
        PID pid = 0;
        rc = DosStartSession(&start, &session, &pid);
        if (rc != NO_ERROR) failed = rc;
    }

    if (failed == NO_ERROR) {
        // Returns when the session's termination element arrives, that is when the script ended;
        // its result code does not concern the installation.
        REQUESTDATA request{};
        ULONG length = 0;
        PVOID element = nullptr;
        BYTE priority = 0;
        // DCWW_WAIT blocks with no timeout. The element is memory the system allocated, freed once
        // it has been read.
        rc = DosReadQueue(queue, &request, &length, &element, 0, DCWW_WAIT, &priority, 0);
        if (rc == NO_ERROR)
            DosFreeMem(element);
        else
            failed = rc;
    }

    // Runs after a start failure as well, whenever the queue exists.
    if (queueCreated) DosCloseQueue(queue);
    if (failed == NO_ERROR) return 0;
    NoticeBox("Error %d while attempting to run SETUP.CMD! Please run \"setup orv\" from the disk "
              "directory manually.",
              static_cast<int>(failed));
    return 1;
}
