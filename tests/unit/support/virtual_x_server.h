// The command that runs a test's child under a virtual X server of its own.
#pragma once

#include <string>
#include <unistd.h>

namespace kvtest {

// "xvfb-run ..." with a screen of the given size, followed by a space. xvfb-run's own search
// for a free display starts at one number for everybody, and two test processes starting at
// once may both take it and then share one server (each clicking into the other's windows);
// starting the search at a number of this process's own makes that unlikely.
inline std::string VirtualXServer(int width, int height) {
    return "xvfb-run -a -n " + std::to_string(100 + getpid() % 4000) + " -s '-screen 0 " +
           std::to_string(width) + "x" + std::to_string(height) + "x24' ";
}

} // namespace kvtest
