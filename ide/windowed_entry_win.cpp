/*
 * Starts launcherMain with windowedLauncher already set, because the option scan depends on it.
 */
#include "launcher.h"

#include "process_flags.h"
#include "win.h"

#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    windowedLauncher = true;
    return launcherMain(__argc, __argv);
}
