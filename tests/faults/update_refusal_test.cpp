// A launcher whose update process cannot start, and whose system says not
// why, runs no IDE: from then on it takes no files. Here it is the windowed
// launcher after -console, which stays until the user presses a key; a
// launch with a file meanwhile finds nobody and starts an IDE of its own.
#include "desktop_support.h"
#include "fault_support.h"
#include "registry_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const DWORD errorWithoutText = 0x2000ABCD;

TEST(UpdateNotStarted, LauncherTakesNoFilesAfterwards) {
    FileTypeKeys keys;
    Desktop desktop = makeDesktop("SetUpdateMainClass ferrant.update.Installer\r\n"
                                  "SetUpdateClassPath ../lib/up.jar\r\n");
    writeFile(desktop.installation.root + "\\lib\\deferred-updates.xml", "<updates/>");
    useFaultBuild(desktop, "taviw.exe");
    ProgramRun failing = faultRun(desktop, "taviw.exe", {"-console", "-multi"},
                                  "createProcess:1:" + std::to_string(errorWithoutText));
    failing.likeTheShell = true;
    RunningProgram first(failing);
    // The file types are registered just before the update is due.
    ASSERT_TRUE(waitUntil([] {
        return !registryString(HKEY_CLASSES_ROOT, "Tavrin.tvkFile\\Shell\\Open\\Command", "")
                    .empty();
    })) << "the launcher did not get as far as the update";
    Sleep(500);
    ASSERT_FALSE(first.hasEnded()) << "the launcher no longer waits for a key";

    RunningProgram second(desktopRun(desktop, "tavi.exe", {"second.java"}));
    RunResult result = second.finish(60000);
    EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<VmEvent> events = desktop.record();
    EXPECT_TRUE(createdVm(events, second.processId())) << "the file was handed to the first";
    EXPECT_FALSE(createdVm(events, first.processId()));
    first.end();
}

} // namespace
