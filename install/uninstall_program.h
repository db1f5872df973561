// What a completed installation leaves for its removal: a copy of the installer in the product's
// directory, and an "Uninstall" program object in the product's folder that starts it with the
// /UNINSTALL option, where users of the machine look for it.
#pragma once

#include "log_reader.h"

// The copy, logged as an installed file (on the installation thread, after the packages).
// resumed: the interrupted run being finished, whose own copy may be there already.
void InstallUninstallProgram(const LogSection* resumed);

// The program object (on the wizard's thread, after the header's objects), logged like them.
void CreateUninstallObject();

// The option that starts a removal instead of the wizard.
inline constexpr const char kUninstallOption[] = "/UNINSTALL";
