// Stand-ins for the installation engine, the detection and the update check, so the wizard's
// pages can be driven alone. Each records its calls; the tests set what it answers.
#pragma once

#include <string>
#include <vector>

struct EngineDoubles {
    int detectResult = -4; // DetectNoTable: no notice
    // Support files ExtractSupportFile writes into the current directory: name and content.
    std::vector<std::pair<std::string, std::string>> supportFiles;
};

EngineDoubles& Engine();

// The calls so far, in order ("ExtractSupportFile license.txt", "EndSection yes", ...); the
// stand-ins of thread entries record from their own threads, so the list is read under its lock.
std::vector<std::string> EngineCalls();
void ClearEngineCalls();
bool EngineCalled(const std::string& call);
// How many times the installation thread's stand-in has run since the last reset; unlike the
// calls, not cleared by ClearEngineCalls.
int InstallThreadRuns();

// Puts every piece of process-wide installer state the pages read or write back to what a fresh
// start of the program holds (the doubles' answers and calls too). Every fixture starts with it,
// so that no case depends on what an earlier one left.
void ResetInstallerState();
