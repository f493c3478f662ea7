// The real launchers settling their Java runtime: the IDE's tavi.conf, the
// command line, and the runtime's jvm.cfg.
#include "installation.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// Runs launchers in a fixture installation to settle which Java home wins and how a launch ends
// when jvm.cfg is malformed or missing. Each test writes its configuration before the launch, then
// compares exit codes, messages or whole files. Here tavi.exe runs under the name kaln.exe, whose
// configuration names no home, so the home comes from tavi.conf and is appended to kaln.conf after
// an empty line.
TEST(JavaRuntime, CompilerCopyBorrowsTheIdeJavaHome) {
    Installation installation = makeInstallation();
    std::string kalnConf = installation.bin + "\\kaln.conf";
    std::string taviConf = installation.bin + "\\tavi.conf";
    writeFile(kalnConf, "AddVMOption -Xmx64m\r\n");
    writeFile(taviConf, "# the IDE\r\nSetJavaHome " + installation.jdk + "\r\n");
    RunResult result =
        runProgram(launcherRun(installation, "tavi.exe", {"-verbose", "x"}, "kaln.exe"), 20000);
    EXPECT_FALSE(result.timedOut) << "the launcher asked for a Java home";
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(readFile(kalnConf),
              "AddVMOption -Xmx64m\r\n\r\nSetJavaHome " + installation.jdk + "\r\n");
    EXPECT_EQ(readFile(taviConf), "# the IDE\r\nSetJavaHome " + installation.jdk + "\r\n");
    EXPECT_FALSE(fileExists(kalnConf + "_bak"));
    EXPECT_FALSE(fileExists(taviConf + "_bak"));
}

// The option is matched despite its capitals and double dash. It overrides the configured home for
// this launch only: the file still says "nowhere" afterwards.
TEST(JavaRuntime, JavaHomeArgumentComesFirst) {
    Installation installation = makeInstallation();
    std::string conf = installation.bin + "\\tavi.conf";
    writeFile(conf, "SetJavaHome nowhere\r\n");
    RunResult result =
        runProgram(launcherRun(installation, "tavi.exe",
                               {"--SETJAVAHOME=" + installation.jdk, "-verbose", "x"}),
                   20000);
    EXPECT_FALSE(result.timedOut) << "the launcher asked for a Java home";
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(readFile(conf), "SetJavaHome nowhere\r\n");
}

TEST(JavaRuntime, UnrecognisedJvmCfgEntryEndsTheLaunch) {
    FixtureSdk sdk;
    sdk.jvmCfg = "-fvm KNOWN\r\n  -client IF_SERVER_CLASS -server\r\n";
    Installation installation = makeInstallation(sdk);
    writeFile(installation.bin + "\\tavi.conf", "SetJavaHome " + installation.jdk + "\r\n");
    BoxedRun run = runAnsweringBox(launcherRun(installation, "tavi.exe", {}));
    // The line as it stands, then the file and the line's number.
    EXPECT_EQ(run.box.value("text"),
              "Unrecognized entry in jvm.cfg:   -client IF_SERVER_CLASS -server\nIn " +
                  installation.jdk + archJvmCfg() + ", line 2");
    EXPECT_EQ(run.box.value("icon"), "error");
    EXPECT_EQ(run.result.exitCode, 14u);
}

// Without jvm.cfg the launch goes on with no VM to choose from.
TEST(JavaRuntime, MissingJvmCfgIsAWarningThenNoVmIsFound) {
    Installation installation = makeInstallation();
    DeleteFileA((installation.jdk + archJvmCfg()).c_str());
    writeFile(installation.bin + "\\tavi.conf", "SetJavaHome " + installation.jdk + "\r\n");
    RunResult result = runProgram(launcherRun(installation, "tavi.exe", {"-nomsgbox"}), 20000);
    const std::string& jdk = installation.jdk;
    // Compared as a whole, so the order of the two warnings and the error counts too.
    EXPECT_EQ(result.err, "WARNING: Could not find jvm.cfg! in '" + jdk + "\\jre\\lib\\jvm.cfg'\n" +
                              "WARNING: Cannot find default VM \"fvm\" at " + jdk + "\n" +
                              "ERROR: Cannot find VM at: " + jdk + "\nAborting!\n");
    // Only the first sentence is compared, which is exactly 45 characters long; whatever follows
    // it is left open.
    EXPECT_EQ(result.out.substr(0, 45), "Error: Unable to find a Java Virtual Machine.");
    EXPECT_EQ(result.exitCode, 2u);
}

} // namespace
