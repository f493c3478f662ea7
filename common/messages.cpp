/*
 * Turns a message number into text for the user and, when asked, into the end of the process.
 * reportMessage takes the format from messageTable and prints it or shows a box, as noMessageBox
 * says; with exitAfter it goes on to endProcess. fatalError is the form for callers that cannot
 * continue.
 */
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

void (*fatalErrorDecided)() = nullptr;

void reportMessage(MessageId id, const char* arg, bool exitAfter) {
    if (exitAfter && fatalErrorDecided)
        fatalErrorDecided();
    const char* format = messageTable[id];
    // A null argument must not reach %s; formats without %s ignore the extra argument.
    const char* argument = arg ? arg : "";
    if (noMessageBox) {
        printf("Error: ");
        printf(format, argument);
        printf("\n");
    } else {
        // Without memory for the text (out of memory is one of the messages)
        // the box shows the message without its argument.
        size_t size = strlen(format) + strlen(argument) + 1;
        // The size suffices because the argument replaces the two characters of %s. Message 13
        // with "abc" gets 37 + 3 + 1 = 41 bytes and uses 39.
        char* text = static_cast<char*>(malloc(size));
        if (text)
            snprintf(text, size, format, argument);
        showMessageBox(text ? text : format, programTitle(), BoxIcon::error);
        free(text);
    }
    if (!exitAfter)
        return;
    // Comes after the message, which may have been printed to that console.
    if (consoleAllocated)
        releaseConsole();
    endProcess(id);
}

void fatalError(MessageId id, const char* arg) {
    reportMessage(id, arg, true);
    abort(); // not reached: reportMessage has ended the process
}
