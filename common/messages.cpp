#include "messages.h"

#include "process_end.h"
#include "process_flags.h"
#include "user_interface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Indexed by MessageId, so the order must match the enum: entry 7 is the text of msgConfigOpen.
const char* const messageTable[messageCount] = {
    "No Error",
    "Unable to allocate console",
    "Unable to find a Java Virtual Machine.\nTo point to a location of a Java Virtual Machine, "
    "please refer to the\nFerrantX6 Tavrin Install Guide (tavi\\install.html).",
    "Unable to launch the Java Virtual Machine\nLocated at path:\n%s",
    "Unable to create an instance of the Java Virtual Machine\nLocated at path:\n%s",
    "Unable to find main class.\nClass specified is: %s",
    "Out of memory, unable to invoke application.",
    "Unable to open the following configuration file:\n[%s]",
    "Cannot find a J2SE SDK installed at path: %s.\n",
    "Unable to get the module file name",
    "Unable to set the current directory based on the module file name",
    "-conf or -configure operand missing, configuration file name expected",
    "-mainclass operand missing, no class specified",
    "Internal Error: unknown directive #%s",
    "Unrecognized entry in jvm.cfg: %s",
    "-redirect operand missing, file name expected",
    "Unable to redirect console output",
    "An argument cannot be passed on as it was given: this system's code page has no form for "
    "some of its characters (shown as ?).\nArgument: %s",
};

const char* const messageDetailTable[messageDetailCount] = {
    "Java home tried: %s",
    "The library, or a library it needs, was not found (error 126).",
    "The library's folder: %s",
    "Run with -verbose to see every option the VM was given.",
    "The class, in dot form: %s",
    "The class path given to the VM: %s",
    "The IDE's class path given to the VM: %s",
    "In %s, line %s",
    "The argument is this program's own path: the folder it is installed in, or its name, has "
    "such a character.",
    "Install the launchers in a folder whose name the code page can hold, or use the build with "
    "UTF-8 as its code page.",
};

void (*fatalErrorDecided)() = nullptr;

namespace {

const char* orEmpty(const char* t) {
    return t ? t : "";
}

// The message's text and its detail lines, or none without memory for it.
// Each format is sized with its whole length, which is more than it needs.
char* composeMessage(MessageId id, const char* arg, const MessageDetail* details,
                     size_t detailCount) {
    const char* format = messageTable[id];
    size_t size = strlen(format) + strlen(orEmpty(arg)) + 1;
    for (size_t i = 0; i < detailCount; ++i)
        size += 1 + strlen(messageDetailTable[details[i].id]) + strlen(orEmpty(details[i].first)) +
                strlen(orEmpty(details[i].second));
    char* text = static_cast<char*>(malloc(size));
    if (!text)
        return nullptr;
    size_t used = size_t(snprintf(text, size, format, orEmpty(arg)));
    for (size_t i = 0; i < detailCount && used < size; ++i) {
        text[used++] = '\n';
        used += size_t(snprintf(text + used, size - used, messageDetailTable[details[i].id],
                                orEmpty(details[i].first), orEmpty(details[i].second)));
    }
    return text;
}

} // namespace

void reportMessage(MessageId id, const char* arg, bool exitAfter, const MessageDetail* details,
                   size_t detailCount) {
    if (exitAfter && fatalErrorDecided)
        fatalErrorDecided();
    // Without memory for the text (out of memory is one of the messages) the
    // console gets the message alone and the box its format.
    const char* format = messageTable[id];
    char* text = composeMessage(id, arg, details, detailCount);
    if (noMessageBoxes()) {
        // The lines that led to the message come before it, also when both
        // streams go to one file, where standard output is buffered.
        fflush(stderr);
        if (text) {
            printf("Error: %s\n", text);
        } else {
            printf("Error: ");
            printf(format, orEmpty(arg));
            printf("\n");
        }
        fflush(stdout);
    } else {
        showMessageBox(text ? text : format, programTitle(), BoxIcon::error);
    }
    free(text);
    if (!exitAfter)
        return;
    if (consoleAllocated)
        releaseConsole();
    endProcess(id);
}

void fatalError(MessageId id, const char* arg) {
    reportMessage(id, arg, true);
    abort(); // not reached: reportMessage has ended the process
}
