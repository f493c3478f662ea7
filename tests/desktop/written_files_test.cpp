// The files kaln writes, with a link planted at their names: the Java home
// rewrite's work file beside kaln.conf, and the argument log on c:\. The
// link's target is never written, and each file ends up as it should. In the
// desktop prefix, one test at a time: the log's name is fixed.
#include "desktop_support.h"
#include "links.h"
#include "registry_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const javaHomeKey = "Software\\Ferrant\\Tavrin\\4.7.2.Preview\\JDKLocation";
const std::string targetText = "a file of the user's\r\n";

std::string linkName(const testing::TestParamInfo<LinkKind>& info) {
    return linkKindName(info.param);
}

const auto linkKinds = testing::Values(LinkKind::symbolic, LinkKind::dangling, LinkKind::hard);

// The target as the test left it: its text, or gone for a dangling link.
void expectUntouched(const std::string& target, LinkKind kind) {
    if (kind == LinkKind::dangling)
        EXPECT_FALSE(fileExists(target)) << "created through the link";
    else
        EXPECT_EQ(readFile(target), targetText);
}

class WorkFileLink : public testing::TestWithParam<LinkKind> {};

// kaln.conf has no Java home: kaln borrows tavi.conf's and rewrites kaln.conf
// through a work file, whose usual name holds the link.
TEST_P(WorkFileLink, IsNeverWrittenThrough) {
    RegistryValueGuard stored(HKEY_CURRENT_USER, javaHomeKey, "");
    deleteRegistryValue(HKEY_CURRENT_USER, javaHomeKey, "");
    Desktop desktop = makeDesktop();
    installLauncher(desktop.installation, "kaln.exe");
    std::string kalnConf = desktop.installation.bin + "\\kaln.conf";
    writeFile(kalnConf, "SetJavaHome nowhere\r\nSetJavaVM client\r\n");
    std::string target = desktop.installation.root + "\\users-file.txt";
    writeFile(target, targetText);
    std::string link = kalnConf + "_bak";
    PlantedLink planted(link);
    ASSERT_TRUE(plantLink(link, target, GetParam()));

    RunningProgram kaln(desktopRun(desktop, "kaln.exe", {"A.java"}));
    DWORD pid = kaln.processId();
    RunResult result = kaln.finish();
    EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
    EXPECT_TRUE(createdVm(desktop.record(), pid));
    expectUntouched(target, GetParam());
    EXPECT_EQ(readFile(kalnConf),
              "SetJavaHome " + desktop.installation.jdk + "\r\nSetJavaVM client\r\n");
    EXPECT_FALSE(sameFile(kalnConf, target));
    // The rewrite succeeded: nothing went to the registry instead.
    EXPECT_EQ(registryString(HKEY_CURRENT_USER, javaHomeKey, ""), "<none>");
}

INSTANTIATE_TEST_SUITE_P(Links, WorkFileLink, linkKinds, linkName);

// The files on c:\ that a test of the log may find from an earlier run (one
// ended at a write leaves the new log behind, and kaln then takes the next
// name): gone before the test and after it, however it ends.
class ArgumentLogFiles {
  public:
    explicit ArgumentLogFiles(std::vector<std::string> paths) : paths_(std::move(paths)) {
        clear();
    }
    ~ArgumentLogFiles() { clear(); }
    ArgumentLogFiles(const ArgumentLogFiles&) = delete;
    ArgumentLogFiles& operator=(const ArgumentLogFiles&) = delete;

  private:
    void clear() {
        for (const std::string& path : paths_)
            removeLink(path);
    }
    std::vector<std::string> paths_;
};

// The new log's names: "<log>.new", then "<log>.new1" up to "<log>.new99".
std::vector<std::string> newLogNames(const std::string& log) {
    std::vector<std::string> names = {log + ".new"};
    for (int i = 1; i <= 99; ++i)
        names.push_back(log + ".new" + std::to_string(i));
    return names;
}

class ArgumentLogLink : public testing::TestWithParam<LinkKind> {};

TEST_P(ArgumentLogLink, IsReplacedNeverWrittenThrough) {
    const std::string log = R"(C:\kaln_parms.log)";
    // On the log's drive: a hard link cannot lead to another one.
    std::string target = R"(C:\tavi-users-file.txt)";
    std::vector<std::string> leftovers = newLogNames(log);
    leftovers.push_back(target);
    ArgumentLogFiles clean(leftovers);
    PlantedLink planted(log);
    Desktop desktop = makeDesktop();
    installLauncher(desktop.installation, "kaln.exe");
    writeFile(desktop.installation.bin + "\\kaln.conf", baseConf(desktop));
    writeFile(target, targetText);
    ASSERT_TRUE(plantLink(log, target, GetParam()));

    ProgramRun run = desktopRun(desktop, "kaln.exe", {});
    run.commandLine = "kaln \"A b.java\"";
    run.setEnv.emplace_back("DUMP_KALN_ARGS", "1");
    RunResult result = runProgram(run);
    EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
    expectUntouched(target, GetParam());
    EXPECT_EQ(readFile(log), "New Kaln run:\r\n"
                             "------------\r\n"
                             "arg[0] = <kaln>\r\n"
                             "arg[1] = <A b.java>\r\n");
    EXPECT_FALSE(sameFile(log, target));
    // The new log's own file is gone: it became the log.
    for (const std::string& name : newLogNames(log))
        EXPECT_FALSE(fileExists(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Links, ArgumentLogLink, linkKinds, linkName);

} // namespace
