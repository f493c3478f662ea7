#include "ansi_text.h"

#include "win.h"

static_assert(sizeof(CPINFO::LeadByte) == leadByteRangeBytes, "the system's range record");

// One call; a code page the system cannot describe stays single-byte.
void loadAnsiLeadBytes() {
    CPINFO info;
    if (GetCPInfo(CP_ACP, &info))
        setLeadByteRanges(info.LeadByte);
}
