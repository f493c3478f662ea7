// The test bench's stand-in VM on its own, driven by standin_driver.exe as a
// launcher drives a VM: the record and the behaviours the launcher tests rely
// on.
#include "installation.h"
#include "test_support.h"
#include "vm_record.h"

#include <jni.h>

#include <gtest/gtest.h>

#include <cstddef>

namespace {

std::string slotIndex(size_t offset) {
    return std::to_string(offset / sizeof(void*));
}

struct DriverRun {
    RunResult result;
    std::vector<VmEvent> events;
};

// {jvm} is the fixture's client jvm.dll, {root} the test's directory.
DriverRun drive(const Installation& installation, const std::vector<std::string>& args) {
    std::vector<std::pair<std::string, std::string>> places = {
        {"jvm", installation.jdk + "\\jre\\bin\\client\\jvm.dll"},
        {"jdk", installation.jdk},
        {"standin", standinDirectory()},
        {"root", installation.root}};
    ProgramRun run;
    run.program = standinDirectory() + "\\standin_driver.exe";
    run.args = expand(args, places);
    run.workDir = installation.root;
    run.unsetEnv = {"TAVI_STANDIN"};
    DriverRun driven;
    driven.result = runProgram(run);
    driven.events = readVmRecord(installation.record);
    return driven;
}

TEST(StandinVm, RecordKeepsEveryByteOfOptionsAndArguments) {
    Installation installation = makeInstallation();
    std::vector<std::string> options = {"-Xmx64m", "-Dname=caf\xE9", "-Dpath=C:\\a b\\"};
    std::vector<std::string> args = {"a b", "tab\there", "back\\slash", "\xE9\xFF", ""};
    std::vector<std::string> driverArgs;
    for (const std::string& option : options)
        driverArgs.insert(driverArgs.end(), {"-option", option});
    driverArgs.insert(driverArgs.end(), {"-class", "ide/Main", "{jvm}"});
    driverArgs.insert(driverArgs.end(), args.begin(), args.end());

    DriverRun run = drive(installation, driverArgs);
    EXPECT_EQ(run.result.exitCode, 0u);
    EXPECT_EQ(run.result.out + run.result.err, "") << "silent without print=1";
    EXPECT_EQ(vmOptions(run.events), options);
    EXPECT_EQ(vmMainArguments(run.events), args);
    const VmEvent* created = firstEvent(run.events, "JNI_CreateJavaVM");
    const VmEvent* main = staticCall(run.events, "main");
    ASSERT_TRUE(created && main);
    EXPECT_EQ(main->tid, created->tid);
    EXPECT_EQ(eventText(*main),
              "CallStaticVoidMethod ide/Main main ([Ljava/lang/String;)V String[5] a b tab\there "
              "back\\slash \xE9\xFF ");
    EXPECT_EQ(eventText(run.events.back()), "destroyed");
}

struct SettingCase {
    const char* name;
    std::string settings; // standin.ini lines
    std::vector<std::string> args;
    DWORD exitCode;
    std::string err;                 // {root} is the test's directory
    std::vector<std::string> record; // the events' texts; {root} as well
};

class StandinVmSetting : public testing::TestWithParam<SettingCase> {};

TEST_P(StandinVmSetting, EndsTheRunAsSet) {
    const SettingCase& c = GetParam();
    FixtureSdk sdk;
    sdk.settings = c.settings;
    Installation installation = makeInstallation(sdk);
    DriverRun run = drive(installation, c.args);
    EXPECT_EQ(run.result.exitCode, c.exitCode);
    EXPECT_EQ(run.result.err, expand(c.err, {{"root", installation.root}}));
    EXPECT_EQ(run.result.out, "");
    std::vector<std::string> record = expand(c.record, {{"root", installation.root}});
    // How the driver was started is no concern here.
    std::vector<std::string> seen;
    for (const std::string& text : eventTexts(run.events))
        if (text.rfind("commandLine ", 0) != 0)
            seen.push_back(text);
    EXPECT_EQ(seen, record);
}

const char* const created = "JNI_CreateJavaVM 0x00010002 0 0 0";
const char* const createdHere = "currentDirectory {root}";
const char* const mainFound = "GetStaticMethodID Main main ([Ljava/lang/String;)V found";

INSTANTIATE_TEST_SUITE_P(
    Cases, StandinVmSetting,
    testing::Values(
        SettingCase{"create_result",
                    "create-result=-4\n",
                    {"-option", "-Xrs", "-ignore", "{jvm}"},
                    4,
                    "standin_driver: JNI_CreateJavaVM returned -4\n",
                    {"JNI_CreateJavaVM 0x00010002 1 1 -4", "option 0 -Xrs null", createdHere}},
        SettingCase{"missing_class",
                    "missing-class=other/A, ide/Main\n",
                    {"-class", "ide/Main", "{jvm}"},
                    5,
                    "standin_driver: no class ide/Main\n",
                    {created, createdHere, "FindClass ide/Main missing"}},
        SettingCase{"missing_method",
                    "missing-method=main\n",
                    {"{jvm}"},
                    6,
                    "standin_driver: no main in Main\n",
                    {created, createdHere, "FindClass Main found",
                     "GetStaticMethodID Main main ([Ljava/lang/String;)V missing"}},
        SettingCase{"array_fails",
                    "array-fails=1\n",
                    {"{jvm}", "a"},
                    7,
                    "standin_driver: no String[]\n",
                    {created, createdHere, "FindClass Main found", mainFound,
                     "FindClass java/lang/String found",
                     "NewObjectArray 1 java/lang/String null null"}},
        SettingCase{"second_string_fails",
                    "string-fails=2\n",
                    {"{jvm}", "a", "b"},
                    8,
                    "standin_driver: no String for b\n",
                    {created, createdHere, "FindClass Main found", mainFound,
                     "FindClass java/lang/String found",
                     "NewObjectArray 2 java/lang/String null ok", "NewStringUTF 1 a ok",
                     "SetObjectArrayElement 0 a", "NewStringUTF 2 b null"}},
        SettingCase{"main_exit",
                    "main-exit=7\n",
                    {"{jvm}"},
                    7,
                    "",
                    {created, createdHere, "FindClass Main found", mainFound,
                     "FindClass java/lang/String found",
                     "NewObjectArray 0 java/lang/String null ok",
                     "CallStaticVoidMethod Main main ([Ljava/lang/String;)V String[0]", "exit 7"}},
        SettingCase{"unimplemented_env_slot",
                    "",
                    {"-env-slot", slotIndex(offsetof(JNINativeInterface_, GetSuperclass)), "{jvm}"},
                    99,
                    "stand-in VM: JNIEnv function GetSuperclass is not implemented\n",
                    {created, createdHere, "unimplemented GetSuperclass"}},
        SettingCase{"unimplemented_vm_slot",
                    "",
                    {"-vm-slot", slotIndex(offsetof(JNIInvokeInterface_, reserved2)), "{jvm}"},
                    99,
                    "stand-in VM: JavaVM function reserved2 is not implemented\n",
                    {created, createdHere, "unimplemented reserved2"}},
        SettingCase{"unknown_setting",
                    "# main-exit, misspelt\r\nmian-exit=1\r\n",
                    {"{jvm}"},
                    99,
                    "stand-in VM: {root}\\jdk\\jre\\bin\\client\\standin.ini: unknown setting: "
                    "mian-exit=1\n",
                    {}}),
    [](const testing::TestParamInfo<SettingCase>& info) { return info.param.name; });

TEST(StandinVm, CommandRunsOnItsThreadWhileDestroyWaits) {
    FixtureSdk sdk;
    sdk.settings = "destroy-until=released\n"; // in the driver's directory, the test's
    Installation installation = makeInstallation(sdk);
    DriverRun run = drive(installation, {"-command", "ide/Cmd", "runCommand", "open x", "-release",
                                         "released", "{jvm}"});
    EXPECT_EQ(run.result.exitCode, 0u);
    const VmEvent* created = firstEvent(run.events, "JNI_CreateJavaVM");
    const VmEvent* command = staticCall(run.events, "runCommand");
    ASSERT_TRUE(created && command);
    EXPECT_NE(command->tid, created->tid);
    EXPECT_EQ(callArguments(*command), std::vector<std::string>{"open x"});
    // The thread creates the file DestroyJavaVM waits for after it detached.
    std::vector<std::string> texts = eventTexts(run.events);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()),
              (std::vector<std::string>{"returned ide/Cmd runCommand", "DetachCurrentThread",
                                        "destroyed"}));
    EXPECT_EQ(run.events.back().tid, created->tid);
}

struct RuntimeCase {
    const char* name;
    std::string dllDirectory; // "" for none
    DWORD exitCode;
    std::vector<std::string> runtime; // the runtime events' texts
};

class StandinVmRuntime : public testing::TestWithParam<RuntimeCase> {};

// jvm-dependent.dll imports standin_runtime.dll, which sits in jre\bin only.
TEST_P(StandinVmRuntime, LoadsWithTheRuntimeFound) {
    const RuntimeCase& c = GetParam();
    FixtureSdk sdk;
    sdk.dependentVm = true;
    Installation installation = makeInstallation(sdk);
    std::vector<std::string> args = {"{jvm}"};
    if (!c.dllDirectory.empty())
        args.insert(args.begin(), {"-dlldir", c.dllDirectory});
    DriverRun run = drive(installation, args);
    EXPECT_EQ(run.result.exitCode, c.exitCode) << run.result.err;
    std::vector<std::string> runtime;
    for (const VmEvent* event : eventsNamed(run.events, "runtime"))
        runtime.push_back(eventText(*event));
    EXPECT_EQ(runtime, c.runtime);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandinVmRuntime,
    testing::Values(RuntimeCase{"not_searched_beside_the_vm", "", 2, {}},
                    RuntimeCase{"from_jre_bin", "{jdk}\\jre\\bin", 0, {"runtime jre-bin"}},
                    RuntimeCase{"decoy_elsewhere", "{standin}\\decoy", 0, {"runtime decoy"}}),
    [](const testing::TestParamInfo<RuntimeCase>& info) { return info.param.name; });

} // namespace
