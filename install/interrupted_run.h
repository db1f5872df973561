// The start-up step that deals with a run of this product that never reached its "<End>": the
// program was killed or the power went. Before the packages were all extracted it is undone;
// after, it is finished. The user is asked first; on No its section is closed as it stands.
#pragma once

// Returns true when there was such a run.
bool RecoverInterruptedRun();
