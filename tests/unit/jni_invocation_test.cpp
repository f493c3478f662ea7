// The VM launch in this process, with the stand-in VM: the Java home test
// before any VM is looked for, and main's return signalled while the VM's
// other threads still run.
#include "installation.h"
#include "jni_invocation.h"
#include "launch_config.h"
#include "process_flags.h"
#include "test_support.h"
#include "vm_catalogue.h"
#include "vm_record.h"

#include <gtest/gtest.h>

#include <io.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// A configuration as readConfiguration leaves it for the fixture SDK.
void configure(LaunchConfig& config, const std::string& javaHome) {
    resetLaunchConfig(config);
    config.javaHome = strdup(javaHome.c_str());
    parseJvmCfgLine(config, "-client KNOWN");
    config.vmName = strdup("client");
}

// The message is the only output: a VM looked for in the missing directory
// would have been reported on standard error.
TEST(InvokeMainClass, InvalidJavaHomeEndsBeforeAnyVmIsLookedFor) {
    Installation installation = makeInstallation();
    LaunchConfig config;
    configure(config, installation.root + "\\nowhere");
    noMessageBox = true;
    LauncherState state;
    EXPECT_EXIT(
        {
            fflush(stdout);
            _dup2(_fileno(stderr), _fileno(stdout));
            invokeMainClass(state, config, false);
        },
        testing::ExitedWithCode(8),
        "^Error: Cannot find a J2SE SDK installed at path: .*nowhere\\.\n\n$");
}

TEST(InvokeMainClass, MainReturnedIsSignalledBeforeTheVmIsDestroyed) {
    Installation installation = makeInstallation();
    std::string stop = installation.root + "\\threads-ended";
    std::string settings = "destroy-until=" + stop;
    EnvironmentGuard standin(
        std::vector<std::pair<const char*, const char*>>{{"TAVI_STANDIN", settings.c_str()}});
    LaunchConfig config;
    configure(config, installation.jdk);
    LauncherState state;
    state.mainReturned = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread launch([&] { invokeMainClass(state, config, false); });

    ASSERT_EQ(WaitForSingleObject(state.mainReturned, 20000), WAIT_OBJECT_0);
    EXPECT_NE(state.javaVm, nullptr) << "the VM is there for the DDE thread";
    std::vector<std::string> names;
    for (const VmEvent& event : readVmRecord(installation.record))
        if (event.name == "returned" || event.name == "destroyed")
            names.push_back(event.name);
    EXPECT_EQ(names, std::vector<std::string>{"returned"}) << "main returned, the VM lives";

    writeFile(stop, "");
    launch.join();
    EXPECT_TRUE(firstEvent(readVmRecord(installation.record), "destroyed"));
    CloseHandle(state.mainReturned);
}

} // namespace
