// Where the installation stands, shared by the wizard's thread, the installation thread and the
// boxes. Each word is written whole and only polled by readers, so plain atomics do.
#pragma once

#include <atomic>
#include <cstdint>

enum class InstallStateValue : std::int32_t {
    Idle = 0,
    Installing = 1,
    Aborted = 2, // final for the run once the installation has started
    Completed = 3,
};

enum class AbortReasonValue : std::int32_t {
    None = 0,
    Error = 1,  // an ErrorBox reported a failure
    Cancel = 2, // the user chose Cancel at a question
};

inline std::atomic<InstallStateValue> InstallState{InstallStateValue::Idle};
inline std::atomic<AbortReasonValue> AbortReason{AbortReasonValue::None};

// How the run ended, for the Completion page and the exit code. Set on the wizard's thread.
enum class InstallOutcomeValue : std::int32_t {
    NotStarted = 0, // the wizard was left before the installation began
    Installed = 1,
    InstalledWithWarning = 2, // complete, but CONFIG.SYS could not be changed
    Aborted = 3,              // the user stopped it
    Failed = 4,               // an error stopped it
};

inline std::atomic<InstallOutcomeValue> InstallOutcome{InstallOutcomeValue::NotStarted};
// After an abort or a failure: whether the copied files were taken away again.
inline std::atomic<bool> CopiedFilesRemoved{false};
