// Libraries that a VM loads by bare name, as the three programs leave the
// search: never from the current directory (kaln's is the user's, which may
// be a downloaded project or a share), still from PATH.
#include "installation.h"
#include "test_support.h"
#include "vm_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const plantedName = "tavi_planted.dll";

struct PlantCase {
    const char* name;
    const char* program;
    bool inCurrentDirectory;
    bool onPath;
    const char* loadedFrom; // {start} or {libs} expand
};

class PlantedLibrary : public testing::TestWithParam<PlantCase> {};

TEST_P(PlantedLibrary, ComesFromPathNeverFromTheCurrentDirectory) {
    const PlantCase& c = GetParam();
    FixtureSdk sdk;
    sdk.settings = std::string("load-library=") + plantedName + "\r\n";
    Installation installation = makeInstallation(sdk);
    std::string start = installation.root + "\\work";
    std::string libs = installation.root + "\\libs";
    makeDirectories(start);
    makeDirectories(libs);
    // Any library will do: the decoy run time, under the planted name.
    std::string library = standinDirectory() + "\\decoy\\standin_runtime.dll";
    if (c.inCurrentDirectory) {
        ASSERT_TRUE(copyFile(library, start + "\\" + plantedName));
    }
    if (c.onPath) {
        ASSERT_TRUE(copyFile(library, libs + "\\" + plantedName));
    }
    std::string conf = std::string(c.program) == "kaln.exe" ? "kaln.conf" : "tavi.conf";
    writeFile(installation.bin + "\\" + conf, "SetJavaHome " + installation.jdk + "\r\n");

    ProgramRun run;
    run.program = installLauncher(installation, c.program);
    // The IDE launchers stay in the user's directory when told where it is.
    if (std::string(c.program) != "kaln.exe")
        run.args = {quietShell, "-nomsgbox", "-startingcwd:" + start};
    run.args.push_back("A.java");
    run.workDir = start;
    run.setEnv = {{"PATH", c.onPath ? libs + ";" + fixedPath : fixedPath}};
    RunResult result = runProgram(run);
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;

    std::vector<VmEvent> events = readVmRecord(installation.record);
    const VmEvent* directory = firstEvent(events, "currentDirectory");
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->fields, std::vector<std::string>{start}) << "not a planting place";
    const VmEvent* load = firstEvent(events, "loadLibrary");
    ASSERT_TRUE(load);
    EXPECT_EQ(load->fields,
              (std::vector<std::string>{plantedName,
                                        expand(c.loadedFrom, {{"start", start}, {"libs", libs}})}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedLibrary,
    testing::Values(PlantCase{"current_directory_kaln", "kaln.exe", true, false, "not found"},
                    PlantCase{"current_directory_tavi", "tavi.exe", true, false, "not found"},
                    PlantCase{"current_directory_taviw", "taviw.exe", true, false, "not found"},
                    PlantCase{"path_kaln", "kaln.exe", false, true, "{libs}\\tavi_planted.dll"},
                    PlantCase{"path_tavi", "tavi.exe", false, true, "{libs}\\tavi_planted.dll"},
                    // The current directory is passed over, and the search goes on.
                    PlantCase{"both_kaln", "kaln.exe", true, true, "{libs}\\tavi_planted.dll"},
                    PlantCase{"both_taviw", "taviw.exe", true, true, "{libs}\\tavi_planted.dll"}),
    [](const testing::TestParamInfo<PlantCase>& info) { return info.param.name; });

} // namespace
