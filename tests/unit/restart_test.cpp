// The restart after a browse replaces the process, and on Windows a process
// replaced by _execv ends without writing what its streams still buffer:
// what standard output holds is written before the new process starts.
// (Wine's printf writes through at once, so the launchers' own lines cannot
// show it there; text put with fputs stays in the buffer, as any does on
// Windows.)
#include "launcher.h"
#include "output_capture.h"
#include "system_calls.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

std::string outputFile;
std::string writtenAtRestart;

intptr_t failingExecv(const char*, char* const*) {
    writtenAtRestart = readFile(outputFile);
    errno = ENOENT;
    return -1;
}

TEST(RestartLauncher, WritesWhatStandardOutputHoldsBeforeTheNewProcessStarts) {
    std::string dir = freshTestDirectory();
    outputFile = dir + "\\out.txt";
    writtenAtRestart = "<no restart>";
    SystemCalls real = systemCalls;
    systemCalls.execv = failingExecv;
    char exe[] = "C:\\IDE\\bin\\taviw.exe";
    char* args[] = {exe, nullptr};
    std::string err;
    captureStandardOutput(outputFile, [&] {
        fputs("Added app cmd line arg: My.java\n", stdout);
        err = captureStandardError(dir + "\\err.txt", [&] { restartLauncher(exe, args); });
    });
    systemCalls = real;
    EXPECT_EQ(writtenAtRestart, "Added app cmd line arg: My.java\n");
    EXPECT_EQ(err, "_execv() failed, err=2");
}

} // namespace
