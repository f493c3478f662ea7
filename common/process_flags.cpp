#include "process_flags.h"

#include "environment.h"

#include <cstdlib>
#include <cstring>

bool noMessageBox = false;
bool consoleAllocated = false;
bool browsedForJava = false;
char** savedArgs = nullptr;
bool windowedLauncher = false;

namespace {

enum class Unattended { unknown, no, yes };
Unattended unattended = Unattended::unknown;

} // namespace

// Read once. Out of memory while reading, the message of that asks again:
// it is then shown as if the variable were not set.
bool unattendedRun() {
    if (unattended == Unattended::unknown) {
        unattended = Unattended::no;
        char* value = environmentValue("TAVI_NOMSGBOX");
        unattended = value && strcmp(value, "1") == 0 ? Unattended::yes : Unattended::no;
        free(value);
    }
    return unattended == Unattended::yes;
}

bool noMessageBoxes() {
    return noMessageBox || unattendedRun();
}
