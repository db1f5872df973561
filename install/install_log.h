// The install log on the boot drive: one section per installation run, read back by the undo.
#pragma once

#include <atomic>

// Opens the log for appending; false when it cannot be opened.
bool OpenLog();
// Writes the section's three header lines.
void WriteSectionHeader(const char* productName, const char* version);
// Writes one record line; format is one of the record formats ("<FileInst>,%s\r\n", ...).
// Does nothing while no log is open.
void WriteRecord(const char* format, ...);
// Ends the section ("<Removed>" first when removing is true) and closes the log.
void EndSection(bool removing);
// Deletes every file recorded in the newest section of this product and version.
void UndoSection(const char* productName, const char* version);

// Set by UndoSection; the Completion page ends the section only while it is false.
extern std::atomic<bool> SectionEnded;
