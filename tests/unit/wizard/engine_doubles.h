// Stand-ins for the installation engine, the detection and the update check, so the wizard's
// pages can be driven alone. Each records its calls; the tests set what it answers.
#pragma once

#include <string>
#include <vector>

struct EngineDoubles {
    std::vector<std::string> calls; // "ExtractSupportFile license.txt", "EndSection yes", ...
    int detectResult = -4;          // DetectNoTable: no notice
    // Support files ExtractSupportFile writes into the current directory: name and content.
    std::vector<std::pair<std::string, std::string>> supportFiles;
};

EngineDoubles& Engine();
