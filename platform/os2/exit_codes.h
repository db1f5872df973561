// Every exit code a program on this platform ends with, in one place so that a script running
// the installer can tell the causes apart. README lists them for users.
#pragma once

// The installer's own start-up failures, each after a notice box.
inline constexpr int ExitRefused = 1;          // OS/2 level refused, or own executable unreadable
inline constexpr int ExitHeaderMissing = 2;    // payload header or a package marker not found
inline constexpr int ExitHeaderIncomplete = 3; // payload header without its end mark
inline constexpr int ExitNoSpace = 4;          // too little free space on the boot drive

// How an installation ended (0 is a complete installation).
inline constexpr int ExitInstalled = 0;
inline constexpr int ExitLeftUnchanged = 5;  // the wizard was left before anything was changed
inline constexpr int ExitAborted = 6;        // the user stopped the installation
inline constexpr int ExitFailed = 7;         // an error stopped the installation
inline constexpr int ExitAnotherRunning = 8; // another installer is running on this machine
inline constexpr int ExitNotInstalled = 9;   // a removal found no installation (or no log)
inline constexpr int ExitBadCommand = 10;    // an option, or the response file it names, unusable

// The platform's own, with one line on standard error.
inline constexpr int ExitScriptFailed = 70; // an OS2_INPUT action did not hold or could not be done
inline constexpr int ExitNoInput = 71;      // the program waits for input the script does not give
inline constexpr int ExitNoMemory = 75;     // memory or a thread could not be had, on any thread
inline constexpr int ExitPlatformConfig = 78; // machine.toml, OS2_DISPLAY or the fonts unusable
