// The test bench's stand-in VM on its own, driven by standin_driver.exe as a
// launcher drives a VM: the record and the behaviours the launcher tests rely
// on.
#include "installation.h"
#include "test_support.h"
#include "vm_record.h"

#include <jni.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>

namespace {

// Turns a member's offset in a JNI function table into its index, which works because the table
// consists of pointers only. GetSuperclass lies at offset 80 in a 64-bit build and 40 in a 32-bit
// one, and is slot 10 in both.
std::string slotIndex(size_t offset) {
    return std::to_string(offset / sizeof(void*));
}

// What the driver's process left behind: its exit code and output, and the events the VM wrote to
// the record file.
struct DriverRun {
    RunResult result;
    std::vector<VmEvent> events;
};

// {jvm} is the fixture's client jvm.dll, {root} the test's directory.
DriverRun drive(const Installation& installation, const std::vector<std::string>& args) {
    // The names that may stand in braces in the driver's arguments. A test can thus spell out a
    // command line before it knows the directories its installation was given.
    std::vector<std::pair<std::string, std::string>> places = {
        {"jvm", installation.jdk + "\\jre\\bin\\client\\jvm.dll"},
        {"jdk", installation.jdk},
        {"standin", standinDirectory()},
        {"root", installation.root}};
    ProgramRun run;
    run.program = standinDirectory() + "\\standin_driver.exe";
    run.args = expand(args, places);
    // Relative file names in the driver's arguments and in the settings are meant against this
    // directory, such as the file "released" in the test of the waiting DestroyJavaVM.
    run.workDir = installation.root;
    // Keeps a value from the environment of the test run itself from reaching the driver.
    run.unsetEnv = {"TAVI_STANDIN"};
    DriverRun driven;
    driven.result = runProgram(run);
    // The record is read only after the run, when the driver has written whatever it was going to
    // write.
    driven.events = readVmRecord(installation.record);
    return driven;
}

// The options keep their bytes; the strings are recorded as the UTF-8 of
// their UTF-16, which keeps a NUL character and a lone surrogate as well.
TEST(StandinVm, RecordKeepsEveryByteOfOptionsAndEveryUnitOfStrings) {
    Installation installation = makeInstallation();
    // The \xE9 is a lone byte and not valid UTF-8. Options reach the VM as plain bytes, so it must
    // come back unchanged.
    std::vector<std::string> options = {"-Xmx64m", "-Dname=caf\xE9", "-Dpath=C:\\a b\\"};
    // Plain arguments go through as text. "utf:" gives the bytes of a modified UTF-8 string in
    // hex, "utf16:" the 16-bit units, so 0000D800 is a NUL followed by a high surrogate without
    // its partner.
    std::vector<std::string> args = {
        "a b", "tab\there", "back\\slash", "utf:C3A9C3BF", "utf16:0000D800", "utf:C080", ""};
    std::vector<std::string> driverArgs;
    for (const std::string& option : options)
        driverArgs.insert(driverArgs.end(), {"-option", option});
    // What comes before {jvm} is for the driver, what follows it becomes the arguments of main.
    driverArgs.insert(driverArgs.end(), {"-class", "ide/Main", "{jvm}"});
    driverArgs.insert(driverArgs.end(), args.begin(), args.end());

    DriverRun run = drive(installation, driverArgs);
    EXPECT_EQ(run.result.exitCode, 0u);
    EXPECT_EQ(run.result.out + run.result.err, "") << "silent without print=1";
    EXPECT_EQ(vmOptions(run.events), options);
    // Built with a count because the literal "\0" would convert to an empty string.
    std::string nul(1, '\0');
    // The units 0000 D800 come back as the byte 00 and then ED A0 80, the three-byte form of D800.
    // C0 80, the modified UTF-8 spelling of NUL, comes back as a single 00 byte.
    std::vector<std::string> received = {
        "a b", "tab\there", "back\\slash", "\xC3\xA9\xC3\xBF", nul + "\xED\xA0\x80", nul, ""};
    EXPECT_EQ(vmMainArguments(run.events), received);
    // Converts the recorded texts back to UTF-16 to show that the record loses nothing: even the
    // NUL and the unpaired surrogate can be recovered.
    std::vector<std::wstring> units;
    for (const std::string& text : vmMainArguments(run.events))
        units.push_back(javaStringOf(text));
    EXPECT_EQ(units,
              (std::vector<std::wstring>{L"a b", L"tab\there", L"back\\slash", L"\u00e9\u00ff",
                                         std::wstring{0, 0xD800}, std::wstring(1, 0), L""}));
    const VmEvent* created = firstEvent(run.events, "JNI_CreateJavaVM");
    const VmEvent* main = staticCall(run.events, "main");
    ASSERT_TRUE(created && main);
    // main has to run on the thread that created the VM.
    EXPECT_EQ(main->tid, created->tid);
    // The fields are joined by single spaces, so the empty seventh argument shows up only as the
    // trailing space.
    EXPECT_EQ(eventText(*main),
              "CallStaticVoidMethod ide/Main main ([Ljava/lang/String;)V String[7] a b tab\there "
              "back\\slash \xC3\xA9\xC3\xBF " +
                  nul + "\xED\xA0\x80 " + nul + " ");
    EXPECT_EQ(eventText(run.events.back()), "destroyed");
}

// One run of the driver under given settings and everything it must leave behind. The error output
// and the record are compared in full, not searched for a part.
struct SettingCase {
    const char* name;
    // Each line needs its own line end, since the text is handed to the fixture as it stands.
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
    // Takes out only the commandLine events. The rest must match in number and order, so an event
    // added to the VM's normal course has to be added to the cases below as well.
    for (const std::string& text : eventTexts(run.events))
        if (text.rfind("commandLine ", 0) != 0)
            seen.push_back(text);
    EXPECT_EQ(seen, record);
}

// After the version come the number of options, the ignore-unrecognized flag and the result. The
// create_result case shows them set: one option, -ignore and a result of -4 read "1 1 -4".
const char* const created = "JNI_CreateJavaVM 0x00010002 0 0 0";
const char* const createdHere = "currentDirectory {root}";
const char* const mainFound = "GetStaticMethodID Main main ([Ljava/lang/String;)V found";
const char* const mainCalled = "CallStaticVoidMethod Main main ([Ljava/lang/String;)V String[0]";
// Class names in exceptions appear with dots, even where the setting gives them with slashes, as
// main_throws does.
const char* const thrown = "java.lang.IllegalStateException: no workspace";

// A call made while an exception is pending: the message, and the problem as
// the record's misuse event gives it.
std::string pendingProblem(const std::string& exception) {
    // Shared by the two functions below, so that the message on the error output and the event in
    // the record cannot drift apart in these tests.
    return "called while " + exception +
           " is pending; only the exception, release and delete functions may be called then";
}
std::string pendingMisuse(const std::string& function, const std::string& exception) {
    return "stand-in VM: " + function + ": " + pendingProblem(exception) + "\n";
}
std::string pendingEvent(const std::string& function, const std::string& exception) {
    return "misuse " + function + " " + pendingProblem(exception);
}

// The driver ends with a code from 4 to 8 when creating the VM, finding the class or method, or
// making the array or a string fails. 99 comes from the VM itself, for misuse, an unimplemented
// function or an unknown setting. main_exit ends with 7 like array_fails, but has no error output
// and an "exit 7" event. With -unchecked the driver carries on after a failure and so makes its
// next call with the exception pending. An unknown setting ends the run before anything is
// recorded.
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
                     "NewObjectArray 2 java/lang/String null ok", "NewString 1 1 a ok",
                     "SetObjectArrayElement 0 a", "NewString 2 1 b null"}},
        SettingCase{"main_exit",
                    "main-exit=7\n",
                    {"{jvm}"},
                    7,
                    "",
                    {created, createdHere, "FindClass Main found", mainFound,
                     "FindClass java/lang/String found",
                     "NewObjectArray 0 java/lang/String null ok",
                     "CallStaticVoidMethod Main main ([Ljava/lang/String;)V String[0]", "exit 7"}},
        // An exception out of main is pending after the call, until it is
        // described (which clears it) or cleared.
        SettingCase{
            "main_throws",
            "main-throw=java/lang/IllegalStateException: no workspace\n",
            {"{jvm}"},
            1,
            "Exception in thread \"main\" java.lang.IllegalStateException: no workspace\n"
            "\tat Main.main(stand-in VM)\n",
            {created, createdHere, "FindClass Main found", mainFound,
             "FindClass java/lang/String found", "NewObjectArray 0 java/lang/String null ok",
             mainCalled, std::string("threw Main main ") + thrown,
             std::string("ExceptionCheck ") + thrown, std::string("ExceptionOccurred ") + thrown,
             std::string("ExceptionDescribe main ") + thrown, "ExceptionClear none",
             "DestroyJavaVM", "destroyed"}},
        // A call other than the exception, release and delete functions while
        // an exception is pending, after each way of leaving one.
        SettingCase{"call_after_main_threw",
                    "main-throw=java.lang.StackOverflowError\n",
                    {"-unchecked", "{jvm}"},
                    99,
                    pendingMisuse("FindClass", "java.lang.StackOverflowError"),
                    {created, createdHere, "FindClass Main found", mainFound,
                     "FindClass java/lang/String found",
                     "NewObjectArray 0 java/lang/String null ok", mainCalled,
                     "threw Main main java.lang.StackOverflowError",
                     pendingEvent("FindClass", "java.lang.StackOverflowError")}},
        SettingCase{"call_after_find_class_failed",
                    "missing-class=Main\n",
                    {"-unchecked", "{jvm}"},
                    99,
                    pendingMisuse("GetStaticMethodID", "java.lang.NoClassDefFoundError: Main"),
                    {created, createdHere, "FindClass Main missing",
                     pendingEvent("GetStaticMethodID", "java.lang.NoClassDefFoundError: Main")}},
        SettingCase{"call_after_get_static_method_id_failed",
                    "missing-method=main\n",
                    {"-unchecked", "{jvm}"},
                    99,
                    pendingMisuse("FindClass", "java.lang.NoSuchMethodError: main"),
                    {created, createdHere, "FindClass Main found",
                     "GetStaticMethodID Main main ([Ljava/lang/String;)V missing",
                     pendingEvent("FindClass", "java.lang.NoSuchMethodError: main")}},
        SettingCase{"call_after_new_object_array_failed",
                    "array-fails=1\n",
                    {"-unchecked", "{jvm}", "a"},
                    99,
                    pendingMisuse("NewString", "java.lang.OutOfMemoryError: Java heap space"),
                    {created, createdHere, "FindClass Main found", mainFound,
                     "FindClass java/lang/String found",
                     "NewObjectArray 1 java/lang/String null null",
                     pendingEvent("NewString", "java.lang.OutOfMemoryError: Java heap space")}},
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

// A thread may hold 16 local references without asking for more: the
// driver's two classes and array leave room for 13 strings it keeps; the
// 14th is refused, loudly, as a VM that checks JNI refuses it. Freed ones
// make room again; one freed twice is refused.
struct LocalReferenceCase {
    const char* name;
    const char* flag; // the driver's -keep-refs or -delete-twice, or none
    int strings;
    DWORD exitCode;
    const char* function; // the one refused
    const char* problem;
};

const char* const pastTheCapacity =
    "a local reference past the 16 that a thread may hold without EnsureLocalCapacity or "
    "PushLocalFrame; DeleteLocalRef frees them";

class StandinVmLocalReferences : public testing::TestWithParam<LocalReferenceCase> {};

TEST_P(StandinVmLocalReferences, AreCountedUpToTheCapacity) {
    const LocalReferenceCase& c = GetParam();
    Installation installation = makeInstallation();
    std::vector<std::string> args;
    if (c.flag)
        args.push_back(c.flag);
    args.push_back("{jvm}");
    for (int i = 0; i < c.strings; ++i)
        args.push_back("s" + std::to_string(i));
    DriverRun run = drive(installation, args);
    EXPECT_EQ(run.result.exitCode, c.exitCode) << run.result.err;
    const VmEvent* misuse = firstEvent(run.events, "misuse");
    if (c.exitCode == 0) {
        EXPECT_FALSE(misuse) << eventText(*misuse);
        EXPECT_EQ(vmMainArguments(run.events).size(), size_t(c.strings));
        return;
    }
    EXPECT_EQ(run.result.err, std::string("stand-in VM: ") + c.function + ": " + c.problem + "\n");
    ASSERT_TRUE(misuse);
    EXPECT_EQ(misuse->fields, (std::vector<std::string>{c.function, c.problem}));
    EXPECT_EQ(eventsNamed(run.events, "NewString").size(), size_t(c.strings));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandinVmLocalReferences,
    testing::Values(LocalReferenceCase{"kept_up_to_the_capacity", "-keep-refs", 13, 0, nullptr,
                                       nullptr},
                    LocalReferenceCase{"kept_past_the_capacity", "-keep-refs", 14, 99, "NewString",
                                       pastTheCapacity},
                    LocalReferenceCase{"freed_each", nullptr, 40, 0, nullptr, nullptr},
                    LocalReferenceCase{"freed_twice", "-delete-twice", 1, 99, "DeleteLocalRef",
                                       "the reference is no live local reference of this thread"}),
    [](const testing::TestParamInfo<LocalReferenceCase>& info) { return info.param.name; });

// Returns the size of the list when the text is absent, which is greater than any real index. "x
// before y" therefore fails when x is missing, but holds when only y is.
size_t indexOf(const std::vector<std::string>& texts, const std::string& text) {
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == text)
            return i;
    return texts.size();
}

TEST(StandinVm, CommandRunsOnItsThreadWhileDestroyWaits) {
    FixtureSdk sdk;
    // DestroyJavaVM waits until a file of this name exists, and -release tells the command thread
    // to create it. The order of events thus rests on the file and not on timing.
    sdk.settings = "destroy-until=released\n"; // in the driver's directory, the test's
    Installation installation = makeInstallation(sdk);
    DriverRun run = drive(installation, {"-command", "ide/Cmd", "runCommand", "open x", "-release",
                                         "released", "{jvm}"});
    EXPECT_EQ(run.result.exitCode, 0u);
    const VmEvent* created = firstEvent(run.events, "JNI_CreateJavaVM");
    const VmEvent* command = staticCall(run.events, "runCommand");
    ASSERT_TRUE(created && command);
    // The command must run on a thread of its own. On the creating thread it could not overlap
    // with DestroyJavaVM.
    EXPECT_NE(command->tid, created->tid);
    EXPECT_EQ(callArguments(*command), std::vector<std::string>{"open x"});
    // The thread creates the file DestroyJavaVM waits for after it detached.
    std::vector<std::string> texts = eventTexts(run.events);
    size_t destroyed = indexOf(texts, "destroyed");
    EXPECT_LT(indexOf(texts, "returned ide/Cmd runCommand"), destroyed);
    EXPECT_LT(indexOf(texts, "DetachCurrentThread"), destroyed);
    // Also proves that the event exists, because a missing one would give texts.size(). Nothing
    // may be recorded after the VM is gone.
    ASSERT_EQ(destroyed, texts.size() - 1);
    EXPECT_EQ(run.events.back().tid, created->tid);
}

double countedMs() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return 1000.0 * double(counter.QuadPart) / double(frequency.QuadPart);
}

// record-times=1 stamps every event with a clock that another process reads
// too (the benchmark times a hand-off to runCommand with it): each stamp lies
// between this test's readings before and after the run, in the order written.
TEST(StandinVm, RecordTimesUseTheMachinesClockInOrder) {
    FixtureSdk sdk;
    sdk.settings = "record-times=1\ncommand-sleep=50\n";
    Installation installation = makeInstallation(sdk);
    double before = countedMs();
    DriverRun run = drive(installation, {"-command", "ide/Cmd", "runCommand", "open x", "{jvm}"});
    double after = countedMs();
    EXPECT_EQ(run.result.exitCode, 0u);
    ASSERT_GE(run.events.size(), 4u);
    double previous = before;
    for (const VmEvent& event : run.events) {
        ASSERT_FALSE(event.fields.empty()) << eventText(event);
        const std::string& stamp = event.fields.back();
        ASSERT_EQ(stamp.compare(0, 2, "t="), 0) << eventText(event);
        double at = atof(stamp.c_str() + 2);
        EXPECT_GE(at, previous) << eventText(event);
        EXPECT_LE(at, after) << eventText(event);
        previous = at;
    }
    const VmEvent* command = staticCall(run.events, "runCommand");
    const VmEvent* returned = nullptr;
    for (const VmEvent* event : eventsNamed(run.events, "returned"))
        if (event->fields.size() > 1 && event->fields[1] == "runCommand")
            returned = event;
    ASSERT_TRUE(command && returned);
    // The call's 50 ms sleep lies between its two stamps: they count ms.
    EXPECT_GE(atof(returned->fields.back().c_str() + 2) - atof(command->fields.back().c_str() + 2),
              40.0);
}

// DestroyJavaVM waits for every attached non-daemon thread but its caller,
// and names one that never detaches at its limit instead of hanging.
struct ThreadCase {
    // Names the case in the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::vector<std::string> flags; // the driver's, before {jvm}
    std::string settings;
    DWORD exitCode;
    // Whether a "waiting" event must appear in the record. It is false for daemon threads, even
    // for one that never detaches.
    bool waits;      // DestroyJavaVM waited for the command thread
    std::string err; // {tid}: the command thread's id
};

class StandinVmThreads : public testing::TestWithParam<ThreadCase> {};

TEST_P(StandinVmThreads, DestroyWaitsForTheNonDaemonOnes) {
    const ThreadCase& c = GetParam();
    FixtureSdk sdk;
    sdk.settings = c.settings;
    Installation installation = makeInstallation(sdk);
    std::vector<std::string> args = {"-command", "ide/Cmd", "runCommand", "x"};
    // The flags must come before {jvm}, since anything behind it would be taken as an argument of
    // main.
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    args.push_back("{jvm}");
    DriverRun run = drive(installation, args);
    EXPECT_EQ(run.result.exitCode, c.exitCode) << run.result.err;
    const VmEvent* attach = nullptr;
    // Matches by prefix so that the daemon variant of the attach function is found as well. If
    // there were several attach events, the last would be used.
    for (const VmEvent& event : run.events)
        if (event.name.rfind("AttachCurrentThread", 0) == 0)
            attach = &event;
    ASSERT_TRUE(attach);
    // The thread id is known only once the run is over, so the expected message is completed from
    // the record.
    EXPECT_EQ(run.result.err, expand(c.err, {{"tid", std::to_string(attach->tid)}}));
    std::vector<std::string> texts = eventTexts(run.events);
    const VmEvent* waiting = firstEvent(run.events, "waiting");
    if (!c.waits) {
        // If the process ends before the daemon's command returns, that event is missing and its
        // index is texts.size(). The comparison holds then too, so it does not depend on whether
        // the daemon got to finish.
        EXPECT_FALSE(waiting);
        // The daemon is still in its command when the VM is gone.
        EXPECT_LT(indexOf(texts, "destroyed"), indexOf(texts, "returned ide/Cmd runCommand"));
        return;
    }
    ASSERT_TRUE(waiting);
    // One thread only is waited for, named together with the function that attached it.
    EXPECT_EQ(waiting->fields, std::vector<std::string>{"Thread-0 AttachCurrentThread"});
    // With a normal end the thread must have detached before the VM went. At the limit the run
    // breaks off with 99 instead, and "destroyed" must not appear at all: its index is then the
    // size of the list.
    if (c.exitCode == 0)
        EXPECT_LT(indexOf(texts, "DetachCurrentThread"), indexOf(texts, "destroyed"));
    else
        EXPECT_EQ(indexOf(texts, "destroyed"), texts.size()) << "the VM was destroyed";
}

// The times keep the cases apart. A command of 1000 ms is still running when DestroyJavaVM is
// called, so the wait can be seen. The daemon's 3000 ms leave ample time for the VM to go first.
// The limit of 500 ms makes the thread that never detaches fail quickly.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandinVmThreads,
    testing::Values(
        ThreadCase{"non_daemon_detaches", {}, "command-sleep=1000\n", 0, true, ""},
        ThreadCase{"daemon", {"-daemon"}, "command-sleep=3000\n", 0, false, ""},
        ThreadCase{"non_daemon_never_detaches",
                   {"-stay"},
                   "thread-wait-limit=500\n",
                   99,
                   true,
                   "stand-in VM: DestroyJavaVM: waited 500 ms for the non-daemon thread "
                   "\"Thread-0\" (thread {tid}, AttachCurrentThread), never detached; a real VM "
                   "waits for ever\n"},
        // A daemon that keeps its attachment keeps nothing alive.
        ThreadCase{
            "daemon_never_detaches", {"-daemon", "-stay"}, "command-sleep=3000\n", 0, false, ""}),
    [](const testing::TestParamInfo<ThreadCase>& info) { return info.param.name; });

// NewStringUTF takes well-formed modified UTF-8 only; the record shows the
// Java string it made.
struct Utf8Case {
    const char* name;
    std::string hex;      // the bytes given
    // Compared with the text in the record, which is ordinary UTF-8 where the string allows it: a
    // surrogate pair appears as one four-byte character.
    std::string received; // the string's record text; "" when refused
    // Starts with the offset, as in "byte 3: ...", and completes the sentence the test builds. An
    // empty text marks a case that must be accepted.
    std::string refusal;  // the misuse's problem
};

class StandinVmModifiedUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(StandinVmModifiedUtf8, IsReadOrRefusedAtItsOffset) {
    const Utf8Case& c = GetParam();
    Installation installation = makeInstallation();
    DriverRun run = drive(installation, {"{jvm}", "utf:" + c.hex});
    // An accepted text must arrive in main as the only argument and the run must end normally. A
    // refused one is checked below.
    if (c.refusal.empty()) {
        EXPECT_EQ(run.result.exitCode, 0u) << run.result.err;
        EXPECT_EQ(vmMainArguments(run.events), std::vector<std::string>{c.received});
        return;
    }
    EXPECT_EQ(run.result.exitCode, 99u);
    // One text serves both comparisons, the error output and the last event in the record.
    std::string problem = "the text is not modified UTF-8 at " + c.refusal;
    EXPECT_EQ(run.result.err, "stand-in VM: NewStringUTF: " + problem + "\n");
    // back() on an empty list is undefined, so the test stops here if nothing was recorded.
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(eventText(run.events.back()), "misuse NewStringUTF " + problem);
    EXPECT_FALSE(staticCall(run.events, "main")) << "main ran with a refused string";
}

// EDA0BD and EDB880 are the surrogates D83D and DE00, together U+1F600, recorded as F0 9F 98 80.
// C0 80 is the one overlong form allowed, for NUL. C0 AF decodes to 0x2F, which fits in one byte,
// and is refused. C1 could only start forms of U+0040 to U+007F, so it is refused whatever
// follows. The literal of lone_surrogate is split because \x80A would be read as one hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandinVmModifiedUtf8,
    testing::Values(
        Utf8Case{"ascii", "412E6A", "A.j", ""},
        Utf8Case{"two_bytes", "636166C3A9", "caf\xC3\xA9", ""},
        Utf8Case{"nul_as_c0_80", "61C08062", std::string("a\0b", 3), ""},
        Utf8Case{"three_bytes", "E282AC", "\xE2\x82\xAC", ""},
        Utf8Case{"supplementary_as_two_surrogates", "EDA0BDEDB880", "\xF0\x9F\x98\x80", ""},
        Utf8Case{"lone_surrogate", "EDB88041",
                 "\xED\xB8\x80"
                 "A",
                 ""},
        // The ANSI bytes of caf\xE9.java, as the launchers once passed them.
        Utf8Case{"ansi_e_acute_before_ascii", "636166E92E6A617661", "",
                 "byte 3: 0xE9 needs 2 continuation bytes; byte 4 is 0x2E"},
        Utf8Case{"ansi_e_acute_at_the_end", "E9", "",
                 "byte 0: 0xE9 needs 2 continuation bytes; the text ends at byte 1"},
        Utf8Case{"truncated_three_bytes", "41E282", "",
                 "byte 1: 0xE2 needs 2 continuation bytes; the text ends at byte 3"},
        Utf8Case{"stray_continuation", "4180", "",
                 "byte 1: continuation byte 0x80 begins no character"},
        Utf8Case{"byte_ff", "FF", "", "byte 0: 0xFF begins no character"},
        Utf8Case{"four_byte_form", "F09F9880", "",
                 "byte 0: 0xF0 begins a four-byte form: characters above U+FFFF go as two "
                 "surrogates"},
        Utf8Case{"overlong_two_bytes", "C181", "", "byte 0: 0xC1 begins only overlong forms"},
        Utf8Case{"overlong_c0", "C0AF", "", "byte 0: overlong form of U+002F"},
        Utf8Case{"overlong_three_bytes", "E080AF", "", "byte 0: overlong form of U+002F"}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return info.param.name; });

// One way of starting a VM that depends on a second DLL: which extra directory the driver names
// for the search, and which copy of that DLL must report itself.
struct RuntimeCase {
    const char* name;
    std::string dllDirectory; // "" for none
    DWORD exitCode;
    // Empty when the VM cannot be loaded, since no copy of the runtime gets to write its event.
    std::vector<std::string> runtime; // the runtime events' texts
};

class StandinVmRuntime : public testing::TestWithParam<RuntimeCase> {};

// jvm-dependent.dll imports standin_runtime.dll, which sits in jre\bin only.
TEST_P(StandinVmRuntime, LoadsWithTheRuntimeFound) {
    const RuntimeCase& c = GetParam();
    FixtureSdk sdk;
    // Makes the fixture install the VM that needs the runtime DLL in place of the one that stands
    // alone.
    sdk.dependentVm = true;
    Installation installation = makeInstallation(sdk);
    std::vector<std::string> args = {"{jvm}"};
    // Left out altogether when empty, so that the first case runs with the search order the driver
    // has by default. The pair goes to the front because driver options precede {jvm}.
    if (!c.dllDirectory.empty())
        args.insert(args.begin(), {"-dlldir", c.dllDirectory});
    DriverRun run = drive(installation, args);
    EXPECT_EQ(run.result.exitCode, c.exitCode) << run.result.err;
    std::vector<std::string> runtime;
    // Only the runtime events count here. The rest of the record is covered by the tests above.
    for (const VmEvent* event : eventsNamed(run.events, "runtime"))
        runtime.push_back(eventText(*event));
    EXPECT_EQ(runtime, c.runtime);
}

// Without a directory the load fails and the driver ends with 2, although jre\bin is only one
// level above the VM. The decoy case shows that the named directory decides: the copy there is
// loaded, and its event tells it from the one in jre\bin.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandinVmRuntime,
    testing::Values(RuntimeCase{"not_searched_beside_the_vm", "", 2, {}},
                    RuntimeCase{"from_jre_bin", "{jdk}\\jre\\bin", 0, {"runtime jre-bin"}},
                    RuntimeCase{"decoy_elsewhere", "{standin}\\decoy", 0, {"runtime decoy"}}),
    [](const testing::TestParamInfo<RuntimeCase>& info) { return info.param.name; });

} // namespace
