// Walking the folders of a drive through the file calls: what a folder holds, a whole tree, and
// the removal of the folders of a tree that hold no file.
#pragma once

#include "os2.h"

#include <string>
#include <vector>

struct TreeEntry {
    std::string path; // full path
    bool folder = false;
    unsigned long size = 0;        // files only
    unsigned long dosDateTime = 0; // last write, date in the high 16 bits
};

// A last-write date and time as one DOS date-time word, the date in the high 16 bits (as archive
// members and the log's file stamps carry it).
unsigned long DosDateTimeOf(const FDATE& date, const FTIME& time);

// The last write of a file or folder as one such word; 0 when it cannot be asked.
unsigned long LastWrite(const std::string& path);

// The entries directly inside dir; nothing when it cannot be read.
std::vector<TreeEntry> FolderEntries(const std::string& dir);

// Every entry below dir, each folder before what it holds.
std::vector<TreeEntry> ListTree(const std::string& dir);

// Removes dir and every folder below it that holds no file, deepest first.
void RemoveEmptyFolders(const std::string& dir);
