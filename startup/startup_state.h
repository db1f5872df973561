// Process-wide state that start-up fills and the rest of the program reads.
#pragma once

#include "installer_header.h"
#include "package_marker.h"

#include <string>

struct OS2FILE;

// The program's own executable, open for reading for the whole run; every payload read goes
// through its one stream position.
extern OS2FILE* SelfFile;
// Its path, as the program was started with it.
extern std::string SelfFilePath;

// Read once before any other thread exists, read-only afterwards.
extern InstallerHeader installerHeader;

// The package most recently selected for extraction.
extern SelectedPackage selectedPackage;
