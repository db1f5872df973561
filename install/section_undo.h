// Gives the machine back as it was before a run, from the run's section of the install log: its
// files and temporaries deleted, the originals it replaced put back, the directories it created
// removed when empty, its backup folder removed once empty. Safe to repeat: a step already done
// finds nothing to do, so an undo that was itself interrupted is simply run again.
#pragma once

#include "log_reader.h"

#include <functional>

// Called after each installed file is deleted (the wizard moves its progress bar back).
using UndoProgress = std::function<void()>;

void UndoRecords(const LogSection& section, const UndoProgress& progress = {});

// The undo of the newest section of this product and version (see NewestSection).
void UndoSection(const char* productName, const char* version);
