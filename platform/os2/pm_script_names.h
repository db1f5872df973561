// This platform's own addition to the PM API: the names an input script (OS2_INPUT) may use for
// dialog template and control ids, so that a script can say "click ID_NEXT" instead of
// "click 371". A program registers its table once at start-up, before its first message queue.
#pragma once

#include "os2def.h"

typedef struct _PMSCRIPTNAME {
    PCSZ pszName; // letters, digits and '_', not starting with a digit
    ULONG id;
} PMSCRIPTNAME;

// Adds the names (a later registration of a name replaces the id). FALSE for a name a script
// could not write. The table need not outlive the call.
BOOL PmSetScriptNames(const PMSCRIPTNAME* names, ULONG count);
