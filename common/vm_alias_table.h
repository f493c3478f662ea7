// The VMs that the runtime's jvm.cfg lists: pairs of a VM name and the
// directory under jre\bin that holds its jvm.dll (empty: must not be used).
#pragma once

#include <cstdint>

struct VmAliasTable {
    char** slots = nullptr; // name at even index, target after it; unused slots none
    int32_t slotCount = 0;  // a multiple of 16
    int32_t usedSlots = 0;  // the used slots come first
};

struct LaunchConfig;

void addVmAlias(LaunchConfig& config, const char* name, const char* target);
bool isKnownVm(const LaunchConfig& config, const char* name);
