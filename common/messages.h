// The numbered messages. A message that ends the process uses its number as
// the exit code.
#pragma once

#include <cstddef>

enum MessageId {
    msgNoError = 0,
    msgConsoleAllocation = 1,
    msgNoJavaVm = 2,
    msgVmLaunch = 3,
    msgVmCreate = 4,
    msgMainClassNotFound = 5,
    msgOutOfMemory = 6,
    msgConfigOpen = 7,
    msgNoSdk = 8,
    msgModuleFileName = 9,
    msgCurrentDirectory = 10,
    msgConfOperand = 11,
    msgMainClassOperand = 12,
    msgUnknownDirective = 13,
    msgJvmCfgEntry = 14,
    msgRedirectOperand = 15,
    msgRedirectFailed = 16,
    msgInexactArgument = 17,
    messageCount
};

// printf formats with at most one %s.
extern const char* const messageTable[messageCount];

// Lines that follow a message's own text: what was tried, what to do.
enum MessageDetailId {
    detailJavaHomeTried,
    detailLibraryMissing,
    detailLibraryFolder,
    detailVerboseOptions,
    detailMainClass,
    detailClassPath,
    detailIdeClassPath,
    detailJvmCfgLine,
    detailOwnFolder,
    detailOwnFolderRemedy,
    messageDetailCount
};

// printf formats with at most two %s, each one line.
extern const char* const messageDetailTable[messageDetailCount];

struct MessageDetail {
    MessageDetailId id;
    const char* first;
    const char* second;
};

// Shows the message with arg in its %s, then each detail's line; with
// exitAfter, ends the process with the message number. A box unless
// noMessageBoxes(): then standard output, after what standard error holds.
void reportMessage(MessageId id, const char* arg, bool exitAfter,
                   const MessageDetail* details = nullptr, size_t detailCount = 0);

[[noreturn]] void fatalError(MessageId id, const char* arg);

template <size_t count>
[[noreturn]] void fatalError(MessageId id, const char* arg, const MessageDetail (&details)[count]) {
    reportMessage(id, arg, true, details, count);
    fatalError(id, arg); // not reached: reportMessage has ended the process
}

// Called as soon as a message that ends the process is decided, before it is
// shown (a box may wait long for the user); none by default.
extern void (*fatalErrorDecided)();

// Shows the help text and ends the process with exit code 0.
[[noreturn]] void showHelp();

extern const char* const helpText;

// The launcher's title, chosen once from the executable's name.
const char* programTitle();
