// Runs the product's setup script in a CMD.EXE session and waits for its end.
#pragma once

// Returns 0 when the session was started and its end received, 1 otherwise.
int RunSetupScript(const char* arguments);
