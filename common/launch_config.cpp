/*
 * Puts a launch record back to its default values by overwriting it; texts its char* members
 * pointed to are not freed.
 */
#include "launch_config.h"

void resetLaunchConfig(LaunchConfig& config) {
    config = LaunchConfig();
}
