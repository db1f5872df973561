#include "startup_state.h"

OS2FILE* SelfFile = nullptr;
InstallerHeader installerHeader;
SelectedPackage selectedPackage;
