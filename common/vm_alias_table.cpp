#include "vm_alias_table.h"

#include "allocation.h"
#include "launch_config.h"
#include "text.h"

#include <cstdlib>
#include <cstring>

namespace {

const int32_t slotBlock = 16;

} // namespace

void addVmAlias(LaunchConfig& config, const char* name, const char* target) {
    VmAliasTable& table = config.vmAliases;
    if (table.slotCount == 0 || table.slots[table.slotCount - 1]) {
        int32_t grown = table.slotCount + slotBlock;
        table.slots = static_cast<char**>(reallocateMemory(table.slots, grown * sizeof(char*)));
        for (int32_t i = table.slotCount; i < grown; ++i)
            table.slots[i] = nullptr;
        table.slotCount = grown;
    }
    int32_t slot = 0;
    while (table.slots[slot])
        slot += 2;
    table.slots[slot] = concatStrings(name);
    table.slots[slot + 1] = concatStrings(target);
}

bool isKnownVm(const LaunchConfig& config, const char* name) {
    const VmAliasTable& table = config.vmAliases;
    for (int32_t i = 0; i < table.slotCount && table.slots[i]; i += 2)
        if (strcmp(table.slots[i], name) == 0)
            return true;
    return false;
}
