// The IDE's file types: registered by a launch that finds them missing, read
// back from the registry, and opened as a user opens a file, through the
// Windows shell.
#include "desktop_support.h"
#include "registry_fixture.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

RegistryValue openCommandOf(HKEY root, const std::string& key) {
    return registryValue(root, key + "\\Shell\\Open\\Command", "");
}

std::vector<std::string> shellProperties(const std::vector<VmEvent>& events, unsigned long pid) {
    std::vector<std::string> properties;
    for (const std::string& option : vmOptions(eventsOf(events, pid)))
        if (option.rfind("-Dide.shell.", 0) == 0)
            properties.push_back(option);
    return properties;
}

DWORD launchIde(const Desktop& desktop, const std::string& program) {
    RunningProgram launcher(desktopRun(desktop, program, {}));
    DWORD pid = launcher.processId();
    EXPECT_EQ(launcher.finish().exitCode, 0u);
    return pid;
}

class FileTypeRegistration : public testing::TestWithParam<const char*> {};

// Started as either launcher, the open command names the windowed one; all
// eight keys hold it as an expandable string with its terminator.
TEST_P(FileTypeRegistration, WritesTheOpenCommandIntoAllEightKeys) {
    FileTypeKeys keys;
    Desktop desktop = makeDesktop();
    DWORD first = launchIde(desktop, GetParam());
    std::string command = "\"" + desktop.installation.bin + "\\taviw.exe\" \"%1\"";
    for (const char* type : fileTypes) {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT}) {
            std::string key = root == HKEY_LOCAL_MACHINE ? std::string("SOFTWARE\\Classes\\") + type
                                                         : std::string(type);
            RegistryValue value = openCommandOf(root, key);
            EXPECT_TRUE(value.present) << key;
            EXPECT_EQ(value.type, DWORD(REG_EXPAND_SZ)) << key;
            EXPECT_EQ(value.bytes, command + '\0') << key;
        }
    }
    // The launch that registered learns that it may associate; from the next
    // launch on the IDE also learns that the types are there.
    DWORD second = launchIde(desktop, GetParam());
    std::vector<VmEvent> events = desktop.record();
    EXPECT_EQ(shellProperties(events, first),
              std::vector<std::string>{"-Dide.shell.enableFileTypeAssociation=true"});
    EXPECT_EQ(shellProperties(events, second),
              (std::vector<std::string>{"-Dide.shell.fileTypeKeyDefined=true",
                                        "-Dide.shell.enableFileTypeAssociation=true"}));
}

INSTANTIATE_TEST_SUITE_P(Launchers, FileTypeRegistration, testing::Values("tavi.exe", "taviw.exe"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, strlen(info.param) - 4);
                         });

TEST(FileTypeRegistration, OnlyTheProbeKeyDecides) {
    FileTypeKeys keys;
    ASSERT_TRUE(setRegistryString(HKEY_CLASSES_ROOT, "Tavrin.javaFile", "", "Java source"));
    Desktop desktop = makeDesktop();
    DWORD pid = launchIde(desktop, "tavi.exe");
    for (const char* type : {"Tavrin.jspFile", "Tavrin.tvqFile", "Tavrin.tvkFile"})
        EXPECT_FALSE(openCommandOf(HKEY_CLASSES_ROOT, type).present) << type;
    EXPECT_FALSE(openCommandOf(HKEY_CLASSES_ROOT, "Tavrin.javaFile").present);
    EXPECT_EQ(shellProperties(desktop.record(), pid),
              (std::vector<std::string>{"-Dide.shell.fileTypeKeyDefined=true",
                                        "-Dide.shell.enableFileTypeAssociation=true"}));
}

TEST(FileTypeRegistration, RegisteredValuesAreOverwritten) {
    FileTypeKeys keys;
    Desktop desktop = makeDesktop();
    ASSERT_TRUE(setRegistryString(HKEY_LOCAL_MACHINE,
                                  "SOFTWARE\\Classes\\Tavrin.jspFile\\Shell\\Open\\Command", "",
                                  "\"C:\\old\\taviw.exe\" \"%1\""));
    launchIde(desktop, "tavi.exe");
    EXPECT_EQ(openCommandOf(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\Tavrin.jspFile").bytes,
              "\"" + desktop.installation.bin + "\\taviw.exe\" \"%1\"" + '\0');
}

// An installer maps an extension to the file type; the shell's open verb on
// such a file then starts the registered command, which hands the file to
// the running IDE.
TEST(FileTypeRegistration, FileOpenedFromTheShellReachesTheRunningIde) {
    FileTypeKeys keys;
    const std::string extension = ".tavtest";
    RegistryValueGuard mapping(HKEY_CLASSES_ROOT, extension, "");
    Desktop desktop = makeDesktop();
    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready());
    ASSERT_TRUE(openCommandOf(HKEY_CLASSES_ROOT, "Tavrin.javaFile").present);
    ASSERT_TRUE(setRegistryString(HKEY_CLASSES_ROOT, extension, "", "Tavrin.javaFile"));
    std::string document = desktop.start + "\\My Document" + extension;
    writeFile(document, "class A {}");

    HINSTANCE started =
        ShellExecuteA(nullptr, "open", document.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    EXPECT_GT(reinterpret_cast<INT_PTR>(started), 32);
    EXPECT_TRUE(waitForRecord(desktop, [&](const std::vector<VmEvent>& events) {
        return !commandsRun(events, ide.pid()).empty();
    }));
    EXPECT_EQ(commandsRun(desktop.record(), ide.pid()),
              std::vector<std::string>{openCommand(document)});
    RegDeleteTreeA(HKEY_CLASSES_ROOT, extension.c_str());
}

// An installation whose path holds a percent sign: stored for expansion, its
// open command would name whatever %TAVI_ELSEWHERE% says when the shell
// reads it. It is stored as it is, and read as the shell reads it (with
// expansion where the type asks for it) it still names this launcher.
TEST(FileTypeRegistration, PathWithAPercentSignIsNeverExpanded) {
    FileTypeKeys keys;
    Desktop desktop = makeDesktop();
    std::string bin = desktop.installation.root + "\\ide%TAVI_ELSEWHERE%\\bin";
    for (const char* program : {"taviw.exe", "tavi.exe"})
        ASSERT_TRUE(copyFile(binDirectory() + "\\" + program, bin + "\\" + program));
    writeFile(bin + "\\tavi.conf", baseConf(desktop));
    ProgramRun registering = desktopRun(desktop, "tavi.exe", {});
    registering.program = bin + "\\tavi.exe";
    ASSERT_EQ(runProgram(registering).exitCode, 0u);

    EnvironmentGuard elsewhere(
        std::vector<std::pair<const char*, const char*>>{{"TAVI_ELSEWHERE", "\\..\\elsewhere"}});
    std::string command = "\"" + bin + "\\taviw.exe\" \"%1\"";
    for (const char* type : fileTypes) {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT}) {
            std::string key = root == HKEY_LOCAL_MACHINE ? std::string("SOFTWARE\\Classes\\") + type
                                                         : std::string(type);
            RegistryValue value = openCommandOf(root, key);
            EXPECT_EQ(value.type, DWORD(REG_SZ)) << key;
            EXPECT_EQ(value.bytes, command + '\0') << key;
            char read[1024] = "";
            DWORD size = sizeof read;
            EXPECT_EQ(RegGetValueA(root, (key + "\\Shell\\Open\\Command").c_str(), nullptr,
                                   RRF_RT_REG_SZ, nullptr, read, &size),
                      ERROR_SUCCESS);
            EXPECT_EQ(std::string(read), command) << key;
        }
    }
}

} // namespace
