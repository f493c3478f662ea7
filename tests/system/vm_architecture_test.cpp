// A VM library of another architecture than the launcher's: the launchers
// read its header before loading it and say what it is and which build of
// the launchers loads it, with message 3 and exit code 3.
#include "architecture.h"
#include "installation.h"
#include "test_support.h"
#include "vm_record.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// The least of a PE image that names its machine type: a DOS header, the
// "PE\0\0" signature at its e_lfanew, the file header's machine field.
std::string craftedImage(uint16_t machine) {
    std::string bytes(0x200, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[0x3c] = char(0x80);
    bytes.replace(0x80, 4, "PE\0\0", 4);
    bytes[0x84] = char(machine & 0xff);
    bytes[0x85] = char(machine >> 8);
    return bytes;
}

bool thirtyTwoBit() {
    return launcherArchitecture.machine == machineI386;
}

const char* const ownKind = thirtyTwoBit() ? "32-bit (x86)" : "64-bit (x64)";
// What message 3 says of a library of the other architecture, and what to do.
const char* const otherLibrary =
    thirtyTwoBit() ? "a 64-bit (x64) library" : "a 32-bit (x86) library";
const std::string useTheOtherBuild =
    std::string("Use ") +
    (thirtyTwoBit() ? "the 64-bit build of the launchers" : "the 32-bit build of the launchers") +
    " with this Java, or give these launchers a " + ownKind + " Java.";

// A real library of the other architecture, where Wine has one: its own
// version.dll of that kind.
std::string wineLibraryOfTheOtherArchitecture() {
    return thirtyTwoBit() ? R"(Z:\usr\lib\x86_64-linux-gnu\wine\x86_64-windows\version.dll)"
                          : R"(Z:\usr\lib\i386-linux-gnu\wine\i386-windows\version.dll)";
}

struct ImageCase {
    const char* name;
    bool wineLibrary; // Wine's own library instead of a crafted image
    uint16_t machine; // of the crafted image; 0: the other architecture's
    std::string what; // the library, as message 3 names it after "This is "
    std::string instead;
};

const ImageCase imageCases[] = {
    {"other_architecture", false, 0, otherLibrary, useTheOtherBuild},
    {"real_library_of_the_other_architecture", true, 0, otherLibrary, useTheOtherBuild},
    {"arm64", false, 0xaa64, "a library for machine type 0xAA64",
     std::string("No build of the launchers can load it: give these launchers a ") + ownKind +
         " Java."},
};

struct LayoutCase {
    const char* name;
    bool jdk9;
    const char* vm; // below the home
};

const LayoutCase layoutCases[] = {
    {"j2se", false, "\\jre\\bin\\client\\jvm.dll"},
    {"jdk9", true, "\\bin\\client\\jvm.dll"},
};

struct FormCase {
    const char* name;
    const char* program;
    const char* conf;
    bool console; // -nomsgbox: the message on standard output
};

const FormCase formCases[] = {
    {"tavi_box", "tavi.exe", "tavi.conf", false},
    {"tavi_console", "tavi.exe", "tavi.conf", true},
    {"taviw_box", "taviw.exe", "tavi.conf", false},
    {"kaln_box", "kaln.exe", "kaln.conf", false},
};

using Params = std::tuple<ImageCase, LayoutCase, FormCase>;

class VmArchitecture : public testing::TestWithParam<Params> {};

TEST_P(VmArchitecture, IsNamedInMessage3) {
    const ImageCase& image = std::get<0>(GetParam());
    const LayoutCase& layout = std::get<1>(GetParam());
    const FormCase& form = std::get<2>(GetParam());
    FixtureSdk sdk;
    sdk.j2se = !layout.jdk9;
    sdk.jdk9 = layout.jdk9;
    Installation installation = makeInstallation(sdk);
    std::string vm = installation.jdk + layout.vm;
    if (image.wineLibrary) {
        std::string library = wineLibraryOfTheOtherArchitecture();
        if (!fileExists(library))
            GTEST_SKIP() << "no " << library << " here";
        ASSERT_TRUE(copyFile(library, vm));
    } else {
        uint16_t other = thirtyTwoBit() ? machineAmd64 : machineI386;
        ASSERT_TRUE(writeFile(vm, craftedImage(image.machine ? image.machine : other)));
    }
    writeFile(installation.bin + "\\" + form.conf,
              "SetJavaHome " + installation.jdk + "\r\nSetJavaVM client\r\n");
    std::vector<std::string> args;
    if (form.console)
        args.push_back("-nomsgbox");
    ProgramRun run = launcherRun(installation, form.program, args);
    run.setEnv = {{"PATH", fixedPath}};

    std::string message = "Unable to launch the Java Virtual Machine\nLocated at path:\n" + vm +
                          "\n\nThis is " + image.what + ", and this launcher is a " + ownKind +
                          " program, which cannot load it.\n" + image.instead;
    RunResult result;
    if (form.console) {
        result = runProgram(run);
        EXPECT_EQ(result.out, "Error: " + message + "\n");
    } else {
        BoxedRun boxed = runAnsweringBox(run);
        result = boxed.result;
        EXPECT_EQ(boxed.box.value("text"), message);
        EXPECT_EQ(boxed.box.value("icon"), "error");
    }
    std::string what = image.what;
    EXPECT_EQ(result.err, "Error: Wrong architecture: " + vm + " is " + what +
                              "; this launcher is " + ownKind + "\n");
    EXPECT_EQ(result.exitCode, 3u);
    EXPECT_TRUE(readVmRecord(installation.record).empty());
}

INSTANTIATE_TEST_SUITE_P(Libraries, VmArchitecture,
                         testing::Combine(testing::ValuesIn(imageCases),
                                          testing::ValuesIn(layoutCases),
                                          testing::ValuesIn(formCases)),
                         [](const testing::TestParamInfo<Params>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name + "_" +
                                    std::get<2>(info.param).name;
                         });

} // namespace
