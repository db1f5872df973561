// Positions SelfFile at a package's archive, or ends the program when the package cannot be
// found: without its marker the archive's start is unknown.
#pragma once

void SelectPackageOrExit(int index);
