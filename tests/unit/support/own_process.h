// Runs the current GoogleTest case again in a fresh process of the same test program, so that
// it starts from the program's own start-up state and, with a script, has the input player to
// itself: what one case leaves behind cannot reach another, whatever their order.
//
//   TEST(Suite, Case) {
//       if (kvtest::RanInOwnProcess({.script = "wait 330\nclick 258\nexit\n"})) return;
//       ... the body, run in the child ...
//   }
#pragma once

#include <string>

namespace kvtest {

struct OwnProcess {
    std::string script; // played headless as OS2_INPUT when not empty
    int exitCode = 0;   // the child's expected exit code (0: the case passed there)
};

// In the parent: runs the case in a child, checks that it ran there and how it ended, and returns
// true (the caller returns at once). In the child: returns false, and the body runs.
bool RanInOwnProcess(const OwnProcess& how = {});

} // namespace kvtest
