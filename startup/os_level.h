// The OS/2 level the machine runs, from its SYSLEVEL files, and the levels the product refuses.
#pragma once

#include "os2def.h"

// Bits 0-7: the SYSLEVEL version byte (0x30 Warp 3, 0x40 Warp 4, higher for later levels);
// bits 16-31: the FixPak number.
typedef ULONG OsLevel;

inline constexpr ULONG kWarp3Version = 0x30;
inline constexpr ULONG kWarp4Version = 0x40;
// What a machine without a readable SYSLEVEL.OS2 counts as: a later level that needs no FixPak.
inline constexpr OsLevel kUnknownOsLevel = 0x45;

OsLevel QueryOsLevel();

// The refusal text for a level the product cannot run on, nullptr for one it accepts.
const char* OsLevelRefusal(OsLevel level);
