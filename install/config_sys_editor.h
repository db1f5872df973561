// The CONFIG.SYS edits the installer header asks for.
#pragma once

// Returns 0 on success, nonzero when CONFIG.SYS cannot be read or written.
int EditConfigSys();
