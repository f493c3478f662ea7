/*
 * Hands the process's arguments to launcherMain and returns its exit code.
 */
#include "launcher.h"

int main(int argc, char** argv) {
    return launcherMain(argc, argv);
}
