/*
 * Fixes at compile time which machine type this launcher has, and words the complaint about a
 * library built for another. Both public functions run the same mismatch test first and return
 * null when there is nothing to report; otherwise they build their text from the shared helpers.
 */
#include "architecture.h"

#include "text_buffer.h"

#include <cstdio>

#if defined(__x86_64__) || defined(_M_X64)
const Architecture launcherArchitecture = {machineAmd64, "amd64", true};
#else
const Architecture launcherArchitecture = {machineI386, "i386", false};
#endif

namespace {

void appendLibraryKind(TextBuffer& text, uint16_t machine) {
    if (machine == machineI386) {
        appendText(text, "a 32-bit (x86) library");
    } else if (machine == machineAmd64) {
        appendText(text, "a 64-bit (x64) library");
    } else {
        // Seven characters at most, counting the terminator: a 16-bit value never needs more than
        // four hex digits, so 0x1C0 gives 0x01C0.
        char number[8];
        snprintf(number, sizeof number, "0x%04X", unsigned(machine));
        appendText(text, "a library for machine type ");
        appendText(text, number);
    }
}

// Everything but x64 reads as 32-bit here, so pass only the launcher's type, never a library's.
const char* programKind(uint16_t machine) {
    return machine == machineAmd64 ? "64-bit (x64)" : "32-bit (x86)";
}

// The build of the launchers that loads a library of that machine type.
const char* buildFor(uint16_t machine) {
    if (machine == machineI386)
        return "the 32-bit build of the launchers";
    if (machine == machineAmd64)
        return "the 64-bit build of the launchers";
    return nullptr;
}

// An unknown library type counts as a match, so neither message appears for it.
bool mismatched(uint16_t library, uint16_t launcher) {
    return library != machineUnknown && library != launcher;
}

} // namespace

char* architectureMismatch(const char* path, uint16_t library, uint16_t launcher) {
    if (!mismatched(library, launcher))
        return nullptr;
    TextBuffer text;
    appendText(text, path);
    appendText(text, "\n\nThis is ");
    appendLibraryKind(text, library);
    appendText(text, ", and this launcher is a ");
    appendText(text, programKind(launcher));
    appendText(text, " program, which cannot load it.\n");
    // Both branches stop at "a " for the shared ending: an x64 library in an x86 launcher ends
    // "give these launchers a 32-bit (x86) Java."
    if (const char* build = buildFor(library)) {
        appendText(text, "Use ");
        appendText(text, build);
        appendText(text, " with this Java, or give these launchers a ");
    } else {
        appendText(text, "No build of the launchers can load it: give these launchers a ");
    }
    appendText(text, programKind(launcher));
    appendText(text, " Java.");
    return takeText(text);
}

char* architectureMismatchLine(const char* path, uint16_t library, uint16_t launcher) {
    if (!mismatched(library, launcher))
        return nullptr;
    TextBuffer text;
    appendText(text, "Error: Wrong architecture: ");
    appendText(text, path);
    appendText(text, " is ");
    appendLibraryKind(text, library);
    appendText(text, "; this launcher is ");
    appendText(text, programKind(launcher));
    appendText(text, "\n");
    return takeText(text);
}
