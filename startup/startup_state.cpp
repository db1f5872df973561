/*
 * Defines the start-up globals; SelfFile stays null until OS2Main opens it.
 */
#include "startup_state.h"

OS2FILE* SelfFile = nullptr;
std::string SelfFilePath;
InstallerHeader installerHeader;
SelectedPackage selectedPackage;
