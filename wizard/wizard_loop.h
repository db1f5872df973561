// The wizard's page loop on the main thread: shows the page named by CurrentPage, one modal
// dialog after another, until a page leaves the wizard or cannot be created.
#pragma once

#include "os2_pm.h"

// Returns the result that ended the loop: 1 when the user left, DID_ERROR when a page's
// dialog could not be created.
ULONG RunWizard();
