#include "vm_alias_table.h"

#include "allocation.h"
#include "launch_config.h"
#include "messages.h"
#include "text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const int32_t slotBlock = 16;

// Doubling keeps the copying linear in the number of pairs, and a multiple
// of 16 stays one. A table past what the address space holds cannot be had.
int32_t grownSlotCount(int32_t slotCount) {
    if (slotCount == 0)
        return slotBlock;
    if (slotCount > INT32_MAX / 2 || size_t(slotCount) > SIZE_MAX / (2 * sizeof(char*)))
        fatalError(msgOutOfMemory, "");
    return slotCount * 2;
}

} // namespace

void addVmAlias(LaunchConfig& config, const char* name, const char* target) {
    VmAliasTable& table = config.vmAliases;
    if (table.usedSlots == table.slotCount) {
        int32_t grown = grownSlotCount(table.slotCount);
        table.slots =
            static_cast<char**>(reallocateMemory(table.slots, size_t(grown) * sizeof(char*)));
        for (int32_t i = table.slotCount; i < grown; ++i)
            table.slots[i] = nullptr;
        table.slotCount = grown;
    }
    table.slots[table.usedSlots++] = concatStrings(name);
    table.slots[table.usedSlots++] = concatStrings(target);
}

bool isKnownVm(const LaunchConfig& config, const char* name) {
    const VmAliasTable& table = config.vmAliases;
    for (int32_t i = 0; i < table.slotCount && table.slots[i]; i += 2)
        if (strcmp(table.slots[i], name) == 0)
            return true;
    return false;
}
