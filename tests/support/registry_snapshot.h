// The registry keys that the launchers write, as one text: every key below
// them with its values, so that two snapshots compare.
#pragma once

#include <string>

std::string launcherRegistrySnapshot();
