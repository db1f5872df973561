// The removal of the product as its user sees it: a question naming the product, its version and
// directory, a page whose bar moves per file while the removal runs on a thread of its own, and
// an end text saying what was removed, what was kept and why, and whether to restart.
#pragma once

// Runs the removal; returns the program's exit code.
int RunUninstall();
