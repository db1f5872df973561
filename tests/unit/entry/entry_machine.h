// A throw-away machine for the start-up probes, described by what they look at.
#pragma once

#include "test_machine.h"

#include <string>

class EntryMachine : public TestMachine {
public:
    // bootDrive: 'C' or 'D'; freeMbC: what drive C reports (-1: the host's real free space).
    explicit EntryMachine(char bootDrive = 'C', long long freeMbC = -1,
                          const std::string& modules = "")
        : TestMachine(modules, freeMbC >= 0 ? "free_mb = " + std::to_string(freeMbC) + "\n" : "",
                      bootDrive) {}
};
