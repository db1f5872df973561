// OS/2 Control Program calls for modules, queues, sessions, memory and threads, written for
// this project from the documented names, signatures and values.
#pragma once

#include "os2_errors.h"
#include "os2def.h"

typedef ULONG BOOL32;
typedef ULONG HMODULE;
typedef HMODULE* PHMODULE;
typedef ULONG HQUEUE;
typedef HQUEUE* PHQUEUE;
typedef ULONG HEV;
typedef ULONG PID;
typedef PID* PPID;
typedef ULONG TID;
typedef TID* PTID;
typedef APIRET (*PFN)();
typedef PFN* PPFN;
typedef void (*PFNTHREAD)(ULONG);

#ifndef ERROR_THREAD_NOT_TERMINATED
#define ERROR_THREAD_NOT_TERMINATED 294
#endif
#ifndef ERROR_INVALID_THREADID
#define ERROR_INVALID_THREADID 309
#endif
#ifndef ERROR_INVALID_ADDRESS
#define ERROR_INVALID_ADDRESS 487
#endif

// ---- Modules -------------------------------------------------------------------------------

APIRET DosLoadModule(PSZ pszName, ULONG cbName, PCSZ pszModname, PHMODULE phmod);
APIRET DosFreeModule(HMODULE hmod);
APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN* ppfn);
APIRET DosQueryModuleHandle(PCSZ pszModname, PHMODULE phmod);
APIRET DosReplaceModule(PCSZ pszOldModule, PCSZ pszNewModule, PCSZ pszBackupModule);

// The TCP/IP FTP client library's transfer call (module "FTPAPI", entry "ftpget"): fetches
// remote into local; mode "w" replaces local, "a" appends. Returns 0 on success.
typedef int (*PFNFTPGET)(const char* host, const char* userid, const char* passwd, const char* acct,
                         const char* local, const char* remote, const char* mode, int transferType);
#define T_ASCII 1
#define T_EBCDIC 2
#define T_BINARY 3

// ---- Memory --------------------------------------------------------------------------------

#define PAG_READ 0x0001
#define PAG_WRITE 0x0002
#define PAG_EXECUTE 0x0004
#define PAG_COMMIT 0x0010
#define OBJ_TILE 0x0040

APIRET DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag);
APIRET DosFreeMem(PVOID pb);

// ---- Queues --------------------------------------------------------------------------------

#define QUE_FIFO 0
#define QUE_LIFO 1
#define QUE_PRIORITY 2
#define QUE_NOCONVERT_ADDRESS 0
#define QUE_CONVERT_ADDRESS 4

#define DCWW_WAIT 0
#define DCWW_NOWAIT 1

typedef struct _REQUESTDATA {
    PID pid;      // the process that wrote the element
    ULONG ulData; // the request code the writer gave
} REQUESTDATA;
typedef REQUESTDATA* PREQUESTDATA;

APIRET DosCreateQueue(PHQUEUE phq, ULONG priority, PCSZ pszName);
APIRET DosOpenQueue(PPID ppid, PHQUEUE phq, PCSZ pszName);
APIRET DosWriteQueue(HQUEUE hq, ULONG request, ULONG cbData, PVOID pbData, ULONG priority);
APIRET DosReadQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, ULONG element,
                    BOOL32 wait, PBYTE ppriority, HEV hsem);
APIRET DosQueryQueue(HQUEUE hq, PULONG pcbEntries);
APIRET DosCloseQueue(HQUEUE hq);

// ---- Sessions ------------------------------------------------------------------------------

#define SSF_RELATED_INDEPENDENT 0
#define SSF_RELATED_CHILD 1
#define SSF_FGBG_FORE 0
#define SSF_FGBG_BACK 1
#define SSF_TRACEOPT_NONE 0
#define SSF_TRACEOPT_TRACE 1
#define SSF_TRACEOPT_TRACEALL 2
#define SSF_INHERTOPT_SHELL 0
#define SSF_INHERTOPT_PARENT 1
#define SSF_TYPE_DEFAULT 0
#define SSF_TYPE_FULLSCREEN 1
#define SSF_TYPE_WINDOWABLEVIO 2
#define SSF_TYPE_PM 3
#define SSF_TYPE_VDM 4
#define SSF_TYPE_GROUP 5
#define SSF_TYPE_DLL 6
#define SSF_TYPE_WINDOWEDVDM 7
#define SSF_TYPE_PDD 8
#define SSF_TYPE_VDD 9
#define SSF_CONTROL_VISIBLE 0x0000
#define SSF_CONTROL_INVISIBLE 0x0001
#define SSF_CONTROL_MAXIMIZE 0x0002
#define SSF_CONTROL_MINIMIZE 0x0004
#define SSF_CONTROL_NOAUTOCLOSE 0x0008
#define SSF_CONTROL_SETPOS 0x8000

// The session start record. Length counts bytes of the record as OS/2 lays it out with 32-bit
// pointers (60 up to and including ObjectBuffLen); fields past Length take their defaults.
typedef struct _STARTDATA {
    USHORT Length;
    USHORT Related;
    USHORT FgBg;
    USHORT TraceOpt;
    PSZ PgmTitle;
    PSZ PgmName;
    PBYTE PgmInputs;
    PBYTE TermQ;
    PBYTE Environment;
    USHORT InheritOpt;
    USHORT SessionType;
    PSZ IconFile;
    ULONG PgmHandle;
    USHORT PgmControl;
    USHORT InitXPos;
    USHORT InitYPos;
    USHORT InitXSize;
    USHORT InitYSize;
    USHORT Reserved;
    PSZ ObjectBuffer;
    ULONG ObjectBuffLen;
} STARTDATA;
typedef STARTDATA* PSTARTDATA;

// A related child session with a TermQ writes one element of this layout when it ends.
typedef struct _TERMQELEMENT {
    USHORT SessionID;
    USHORT ResultCode;
} TERMQELEMENT;

APIRET DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid);

// ---- Threads and process -------------------------------------------------------------------

#define CREATE_READY 0
#define CREATE_SUSPENDED 1
#define STACK_SPARSE 0
#define STACK_COMMITTED 2

#define EXIT_THREAD 0
#define EXIT_PROCESS 1

APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG flag, ULONG cbStack);
APIRET DosResumeThread(TID tid);
APIRET DosWaitThread(PTID ptid, ULONG option);
APIRET DosSleep(ULONG msec);
[[noreturn]] void DosExit(ULONG action, ULONG result);

// ---- Mutex semaphores ----------------------------------------------------------------------

typedef ULONG HMTX;
typedef HMTX* PHMTX;

#define DC_SEM_SHARED 0x01
#define SEM_INDEFINITE_WAIT ((ULONG)-1)
#define SEM_IMMEDIATE_RETURN 0

#ifndef ERROR_TOO_MANY_SEMAPHORES
#define ERROR_TOO_MANY_SEMAPHORES 100
#endif
#ifndef ERROR_DUPLICATE_NAME
#define ERROR_DUPLICATE_NAME 285
#endif
#ifndef ERROR_NOT_OWNER
#define ERROR_NOT_OWNER 288
#endif
#ifndef ERROR_SEM_BUSY
#define ERROR_SEM_BUSY 301
#endif

// A named semaphore ("\SEM32\NAME") is one for every process of the machine: a second process
// that requests it while the first owns it waits, or times out with ERROR_TIMEOUT. A process that
// ends, however it ends, gives up what it owns.
APIRET DosCreateMutexSem(PCSZ pszName, PHMTX phmtx, ULONG flAttr, BOOL32 fState);
APIRET DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout);
APIRET DosReleaseMutexSem(HMTX hmtx);
APIRET DosCloseMutexSem(HMTX hmtx);
