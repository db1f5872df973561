// The PCI BIOS services of the OEMHLP$ device driver (category 0x80, function 0x0B).
#pragma once

#include "os2_cp.h"

struct PciBiosInfo {
    USHORT version = 0; // non-zero when a PCI BIOS answered
    UCHAR mechanism = 0;
    UCHAR lastBus = 0;
};

// Sub-function 0. Returns the BIOS version and fills info, or 0 when the call fails, the BIOS
// reports an error or gives version 0.
USHORT PciQueryBios(HFILE oemhlp, PciBiosInfo& info);

// Sub-function 3: one 32-bit read of the register at the configuration address. 0 when the
// device driver call itself fails; the BIOS's own return code is not looked at.
ULONG PciReadConfigDword(HFILE oemhlp, UCHAR reg, ULONG address);
