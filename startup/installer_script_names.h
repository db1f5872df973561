// The names of the installer's dialog templates and controls (resources/installer_ids.h) for
// input scripts, so that a script may say "click ID_NEXT" as well as "click 371".
#pragma once

// Registers them with the window system; called once, before the first message queue.
void RegisterInstallerScriptNames();
