// This platform's own addition to the PM API: a program that answers its own windows (an
// unattended installation) says so before its first message queue. A headless desktop then
// needs no input script, and an OS2_INPUT script is not played: nobody is meant to act.
#pragma once

#include "os2def.h"

// TRUE when said in time, FALSE once the desktop has started.
BOOL PmRunWithoutInput(void);
