// The extraction driver: walks a package's members and writes them to disk.
#pragma once

#include <atomic>

// The mode of ExtractPackage that writes members; every caller passes it.
inline constexpr int ModeExtract = 2;

// Extracts the package SelectPackage positioned SelfFile at: every member when memberName is
// null, else only the member of that name (any case). Returns 0; errors show through
// InstallState, AbortReason and the boxes.
// mode: ModeExtract writes the members; any other value only opens and checks the archive. No
// caller asks for the check alone, so the mode is always ModeExtract.
int ExtractPackage(const char* memberName, int mode);

// The reset before each package: the process-wide extractor that ExtractPackage uses goes back
// to its start state (through ace::ResetExtractionState, which resets any one extractor) and a
// Ctrl+C left pending by the package before is forgotten. NewerAllAnswered survives.
void ResetExtractionState();

// Whether a solid package is decoded on a thread of its own while the installation thread writes
// its files (the default). Both ways give the same files, boxes and log; the tests compare them.
void DecodeSolidPackagesAhead(bool ahead);

// Set when the user answers All to the newer-file question; holds for the rest of the run.
extern std::atomic<int> NewerAllAnswered;
