// The extraction driver: walks a package's members and writes them to disk.
#pragma once

#include <atomic>

inline constexpr int ModeExtract = 2;

// Extracts the package SelectPackage positioned SelfFile at: every member when memberName is
// null, else only the member of that name (any case). Returns 0; errors show through
// InstallState, AbortReason and the boxes.
int ExtractPackage(const char* memberName, int mode);

// Returns the extractor to its start state before each package (NewerAllAnswered survives).
void ResetExtractionState();

// Set when the user answers All to the newer-file question; holds for the rest of the run.
extern std::atomic<int> NewerAllAnswered;
