// The Java home rewrite stopped at each of its writes in turn, as a power
// cut or an ended task would stop it: afterwards every configuration file is
// the old one or the new one, whole, and the next launch reads it.
#include "desktop_support.h"
#include "fault_support.h"
#include "registry_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KillAtEveryWrite, ConfigurationIsOldOrNewNeverTorn) {
    RegistryValueGuard stored(HKEY_CURRENT_USER, javaHomeKey, "");
    // A stored Java home would let kaln pass over the rewrite.
    deleteRegistryValue(HKEY_CURRENT_USER, javaHomeKey, "");
    Desktop desktop = makeDesktop();
    installLauncher(desktop.installation, "kaln.exe");
    const std::string& jdk = desktop.installation.jdk;
    std::string kalnConf = desktop.installation.bin + "\\kaln.conf";
    // kaln.conf has no Java home; it borrows tavi.conf's, and writes it into
    // both files (tavi.conf's line comes back in its written form).
    const std::string kalnOld = "# the compiler\r\nSetJavaHome nowhere\r\nAddVMOption -Xmx32m\r\n"
                                "SetJavaVM client\r\n" +
                                std::string(3000, '#') + "\r\n";
    const std::string kalnNew = "# the compiler\r\nSetJavaHome " + jdk +
                                "\r\nAddVMOption -Xmx32m\r\nSetJavaVM client\r\n" +
                                std::string(3000, '#') + "\r\n";
    const std::string taviOld = "# the IDE\r\n  setjavahome\t" + jdk + "\r\nSetJavaVM client\r\n";
    const std::string taviNew = "# the IDE\r\nSetJavaHome " + jdk + "\r\nSetJavaVM client\r\n";

    int killed = 0;
    for (int n = 1; n < 200; ++n) {
        SCOPED_TRACE("killed at write " + std::to_string(n));
        writeFile(kalnConf, kalnOld);
        writeFile(desktop.conf, taviOld);
        DeleteFileA((kalnConf + "_bak").c_str());
        DeleteFileA((desktop.conf + "_bak").c_str());
        useFaultBuild(desktop, "kaln.exe");
        RunResult result =
            runProgram(faultRun(desktop, "kaln.exe", {}, "kill:write:" + std::to_string(n)));
        std::string kalnText = readFile(kalnConf);
        std::string taviText = readFile(desktop.conf);
        EXPECT_TRUE(kalnText == kalnOld || kalnText == kalnNew) << kalnText;
        EXPECT_TRUE(taviText == taviOld || taviText == taviNew) << taviText;
        if (result.exitCode != killedExitCode) {
            // Past the last write: the rewrite ran to its end.
            EXPECT_EQ(result.exitCode, 0u);
            EXPECT_EQ(kalnText, kalnNew);
            EXPECT_EQ(taviText, taviNew);
            break;
        }
        ++killed;
        // The next launch, by the program itself, reads what it finds and
        // settles its Java home; tavi.conf it rewrites only when kaln.conf
        // was still the old one.
        installLauncher(desktop.installation, "kaln.exe");
        RunResult next = runProgram(desktopRun(desktop, "kaln.exe", {}));
        EXPECT_EQ(next.exitCode, 0u) << next.out << next.err;
        EXPECT_EQ(readFile(kalnConf), kalnNew);
        std::string taviAfter = readFile(desktop.conf);
        EXPECT_TRUE(taviAfter == (kalnText == kalnOld ? taviNew : taviText)) << taviAfter;
    }
    printf("the rewrite was killed at each of its %d writes\n", killed);
    EXPECT_GT(killed, 8);
}

} // namespace
