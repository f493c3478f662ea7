// The IDE launchers starting the VM, as the stand-in VM saw it: the options
// in order, the main class and its arguments, each failure with its message,
// and the ways main ends.
#include "archive_fixture.h"
#include "installation.h"
#include "test_support.h"
#include "vm_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The JNI form of main's parameters and result: an array of java.lang.String in, void out.
const char* const mainSignature = "([Ljava/lang/String;)V";

struct Launch {
    Installation installation;
    std::string vm; // the stand-in's path in the fixture SDK
    // Names for expand, in the configuration, the arguments and the expected texts alike. The
    // installation must be made and vm set before this is called, since the paths are copied at
    // that moment.
    std::vector<std::pair<std::string, std::string>> places() const {
        return {{"jdk", installation.jdk},
                {"bin", installation.bin},
                {"root", installation.root},
                {"vm", vm},
                {"path", fixedPath}};
    }
    // Reads the file anew at each call, so a test can ask repeatedly while the launcher is still
    // running.
    std::vector<VmEvent> record() const { return readVmRecord(installation.record); }
};

// Makes an installation whose tavi.conf starts with SetJavaHome, followed by the lines given. A
// test that wants another Java home, or a path known only afterwards, writes the file again.
Launch makeLaunch(const std::string& conf, const FixtureSdk& sdk = FixtureSdk()) {
    Launch launch;
    launch.installation = makeInstallation(sdk);
    // Set before the configuration is written, because expand needs places() complete by then. The
    // path is that of the client VM below jre, so cases that spoil this file mostly ask for it
    // with "SetJavaVM client".
    launch.vm = launch.installation.jdk + R"(\jre\bin\client\jvm.dll)";
    writeFile(launch.installation.bin + "\\tavi.conf",
              "SetJavaHome " + launch.installation.jdk + "\r\n" + expand(conf, launch.places()));
    return launch;
}

ProgramRun run(const Launch& launch, const std::string& program,
               const std::vector<std::string>& args) {
    // The local variable hides the function of the same name. A test that keeps the result in a
    // variable calls it program for that reason, as it could not call the function otherwise.
    ProgramRun run = launcherRun(launch.installation, program, expand(args, launch.places()));
    // Replaces the whole list. Variables for a single test are added to the result afterwards, or
    // the list is assigned again with PATH in it.
    run.setEnv = {{"PATH", fixedPath}};
    return run;
}

// ---------------------------------------------------------------------------
// What the VM receives.

struct OptionsCase {
    const char* name;
    std::string conf; // lines after SetJavaHome; {jdk} and the like expand
    std::vector<std::string> args;
    // The expected list is put together from three parts: this head, the properties that
    // startupProperties works out for the run, and the tail.
    std::vector<std::string> head; // from the configuration and the command line
    std::vector<std::string> tail; // the options of the mode
    std::string mainClass;
    // Expected in front of the option lines of the -verbose output. Empty for a case without
    // application arguments.
    std::string added = ""; // the -verbose lines of the application arguments
};

// What the launch itself tells the IDE, between the configuration's options
// and the mode's: the saved arguments, the process, the configuration file
// and the starting directory.
std::vector<std::string>
startupProperties(const Launch& launch, const std::vector<std::string>& args, unsigned long pid) {
    // The launcher's own path is number 0 and the shell option number 1, so the test's arguments
    // start at 2: with {"-verbose", "-update"} the last property is -Dide.startingArg3=-update.
    std::vector<std::string> saved = {launch.installation.bin + "\\tavi.exe", quietShell};
    // Empty arguments are not saved and take no number, so the numbering stays without gaps.
    for (const std::string& arg : args)
        if (!arg.empty())
            saved.push_back(arg);
    std::vector<std::string> properties;
    for (size_t i = 0; i < saved.size(); ++i)
        properties.push_back("-Dide.startingArg" + std::to_string(i) + "=" + saved[i]);
    // The VM is loaded into the launcher's own process. The caller can therefore take this number
    // from the VM's record of its creation, where the test has no other way to foretell it.
    properties.push_back("-Dide.launcherProcessId=" + std::to_string(pid));
    properties.push_back("-Dide.config_pathname=" + launch.installation.bin + "\\tavi.conf");
    // The run starts in the root of the installation, not in bin where the launcher lies, so the
    // two cannot be mistaken for each other.
    properties.push_back("-Dide.startingcwd=" + launch.installation.root);
    return properties;
}

class VmOptions : public testing::TestWithParam<OptionsCase> {};

// Checks one launch from two sides: the options the VM recorded, and the lines -verbose printed.
// Both are compared with the same expected list, so the two cannot drift apart unnoticed.
TEST_P(VmOptions, ReachTheVmInOrderAndMatchTheVerboseLines) {
    const OptionsCase& c = GetParam();
    Launch launch = makeLaunch(c.conf);
    // -verbose stands before the case's arguments and is itself among the saved ones, which is why
    // startupProperties is given args and not c.args.
    std::vector<std::string> args = {"-verbose"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult result = runProgram(run(launch, "tavi.exe", args));
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<VmEvent> events = launch.record();
    // Points into events, which must stay alive and unchanged as long as create is used. It is
    // null if the VM was never created, hence the check that ends the test.
    const VmEvent* create = firstEvent(events, "JNI_CreateJavaVM");
    ASSERT_TRUE(create);
    std::vector<std::string> options = expand(c.head, launch.places());
    for (const std::string& property : startupProperties(launch, args, create->pid))
        options.push_back(property);
    for (const std::string& option : expand(c.tail, launch.places()))
        options.push_back(option);
    // Compares the order as well as the contents: configuration and command line first, then the
    // start itself, then the mode.
    EXPECT_EQ(vmOptions(events), options);
    EXPECT_EQ(withoutDiscoveryLines(result.out), c.added + verboseLines(options, launch.vm));
    // The first field is the JNI version asked for, 1.2, and the second the number of options,
    // which must agree with the list just compared.
    EXPECT_EQ(create->fields,
              (std::vector<std::string>{"0x00010002", std::to_string(options.size()), "1", "0"}));
    const VmEvent* call = staticCall(events, "main");
    ASSERT_TRUE(call);
    // The class arrives with slashes, as JNI wants it, though the configuration writes dots:
    // com.example.Main becomes com/example/Main.
    EXPECT_EQ(call->fields[0], c.mainClass);
}

// The options that end the list in normal mode. The VM's own class path holds just the loader
// archive; the IDE's archives go into a property of their own, and the class loader is named last.
std::vector<std::string> normalTail(const std::string& classPath) {
    return {R"(-Djava.class.path=..\lib\tavi-loader.jar)", "-Dtavi.class.path=" + classPath,
            "-Djava.system.class.loader=ferrant.ideimpl.IdeClassLoader"};
}

// These two close the IDE's class path in this order, after the archives of the configuration:
// ..\lib\a.jar;{jdk}\lib\tools.jar;{jdk}\lib\dt.jar.
const char* const sdkArchives = R"({jdk}\lib\tools.jar;{jdk}\lib\dt.jar)";
const char* const updateConf = "SetUpdateMainClass ferrant.update.Installer\r\n"
                               "SetUpdateClassPath ../lib/up.jar:../lib/more.jar\r\n";

// -J-Dfrom.command=line loses its -J and comes after the configuration's options. In update mode
// the ../lib/a.jar of the configuration is on no class path, and with no update class path set the
// option is still passed, with nothing after the equals sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, VmOptions,
    testing::Values(OptionsCase{"normal_sdk_archives_only",
                                "",
                                {},
                                {"-Djava.library.path={path}", "-Dide.user.dir="},
                                normalTail(sdkArchives),
                                "ferrant/ideimpl/IdeMain"},
                    OptionsCase{"normal_with_class_path",
                                "AddVMOption -Xmx64m\r\nAddJavaLibFile ../lib/a.jar\r\n"
                                "SetMainClass com.example.Main\r\n",
                                {"-J-Dfrom.command=line", "Main.java"},
                                {"-Xmx64m", "-Djava.library.path={path}",
                                 "-Dide.user.dir=", "-Dfrom.command=line"},
                                normalTail(std::string(R"(..\lib\a.jar;)") + sdkArchives),
                                "com/example/Main",
                                "Added app cmd line arg: Main.java\n"},
                    OptionsCase{
                        "update_mode",
                        std::string("AddVMOption -Xmx64m\r\nAddJavaLibFile ../lib/a.jar\r\n") +
                            updateConf,
                        {"-update"},
                        {"-Xmx64m", "-Djava.library.path={path}", "-Dide.user.dir="},
                        {R"(-Djava.class.path=..\lib\up.jar;..\lib\more.jar)"},
                        "ferrant/update/Installer"},
                    OptionsCase{"update_mode_without_class_path",
                                "SetUpdateMainClass ferrant.update.Installer\r\n",
                                {"-update"},
                                {"-Djava.library.path={path}", "-Dide.user.dir="},
                                {"-Djava.class.path="},
                                "ferrant/update/Installer"}),
    [](const testing::TestParamInfo<OptionsCase>& info) { return info.param.name; });

// The archives of an AddJavaLibPath directory reach the IDE's class path as
// the system's searches "*.jar" then "*.zip" list them.
class LibraryDirectory : public testing::TestWithParam<ArchiveDirectoryCase> {};

TEST_P(LibraryDirectory, ReachesTheClassPathAsTheTwoSearchesListIt) {
    const ArchiveDirectoryCase& c = GetParam();
    // The directory is made below the root of an installation, so that has to exist first. The
    // configuration naming the directory is written over this empty one further down.
    Launch launch = makeLaunch("");
    std::string dir = makeArchiveDirectory(launch.installation.root, c);
    ASSERT_FALSE(dir.empty()) << "cannot make the directory of " << c.name;
    // Not every file system can show what a case is about. Where it cannot, the test is skipped
    // with the reason, since a pass would mean nothing.
    std::string why = whyTheCaseCannotShow(dir, c);
    if (!why.empty())
        GTEST_SKIP() << why;
    writeFile(launch.installation.bin + "\\tavi.conf",
              "SetJavaHome " + launch.installation.jdk + "\r\nAddJavaLibPath " + dir + "\r\n");
    RunResult result = runProgram(run(launch, "tavi.exe", {}));
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    // The expected order is taken from the same directory by the same searches, not from a fixed
    // list, as the order in which files are listed depends on the file system. The SDK's archives
    // follow.
    std::string classPath =
        searchedArchives(dir + "\\") + ";" + expand(sdkArchives, launch.places());
    std::vector<std::string> options = vmOptions(launch.record());
    std::vector<std::string> tail = normalTail(classPath);
    // Must hold before the next comparison, which steps back tail.size() places from the end and
    // would otherwise leave the vector.
    ASSERT_GE(options.size(), tail.size());
    // Only the last three options are compared here; the ones before them belong to the VmOptions
    // cases.
    EXPECT_EQ(std::vector<std::string>(options.end() - long(tail.size()), options.end()), tail);
}

INSTANTIATE_TEST_SUITE_P(Directories, LibraryDirectory, testing::ValuesIn(archiveDirectoryCases),
                         [](const testing::TestParamInfo<ArchiveDirectoryCase>& info) {
                             return info.param.name;
                         });

TEST(VmOptions, WithoutVerboseNothingIsWritten) {
    Launch launch = makeLaunch("AddVMOption -Xmx64m\r\nSetJavaVM client\r\n");
    RunResult result = runProgram(run(launch, "taviw.exe", {"a.java"}));
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    // The record shows that a VM did start with the configuration's option in front, so the
    // silence checked above is not that of a launch that did nothing.
    std::vector<std::string> options = vmOptions(launch.record());
    ASSERT_FALSE(options.empty());
    EXPECT_EQ(options.front(), "-Xmx64m");
}

// ---------------------------------------------------------------------------
// The arguments of main.

struct ArgumentsCase {
    const char* name;
    std::vector<std::string> args;
    // The strings as the record gives them, in UTF-8, whereas args are bytes of the ANSI code
    // page.
    std::vector<std::string> received;
};

class MainArguments : public testing::TestWithParam<ArgumentsCase> {};

// Follows the arguments into Java: the array is made with the right length and class, then main is
// called once with it. The record lists the elements, so both order and text are compared.
TEST_P(MainArguments, ArriveInAStringArrayOnTheMainThread) {
    const ArgumentsCase& c = GetParam();
    // The texts received are the Java strings of the Western code page.
    if (GetACP() != 1252)
        GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
    Launch launch = makeLaunch("");
    RunResult result = runProgram(run(launch, "tavi.exe", c.args));
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<VmEvent> events = launch.record();
    const VmEvent* array = firstEvent(events, "NewObjectArray");
    ASSERT_TRUE(array);
    EXPECT_EQ(array->fields, (std::vector<std::string>{std::to_string(c.received.size()),
                                                       "java/lang/String", "", "ok"}));
    const VmEvent* call = staticCall(events, "main");
    ASSERT_TRUE(call);
    // The record of the call holds the class, the method, its signature and the array's length,
    // then the elements. For the "several" case that is String[3] followed by a.java, -x and b c.
    std::vector<std::string> expected = {"ferrant/ideimpl/IdeMain", "main", mainSignature,
                                         "String[" + std::to_string(c.received.size()) + "]"};
    expected.insert(expected.end(), c.received.begin(), c.received.end());
    EXPECT_EQ(call->fields, expected);
    const VmEvent* create = firstEvent(events, "JNI_CreateJavaVM");
    ASSERT_TRUE(create);
    // The record notes the thread of each event, so equal numbers mean that no other thread was
    // started to run main.
    EXPECT_EQ(call->tid, create->tid) << "main runs on the thread that created the VM";
}

// More arguments than the local references a thread may hold: each string
// is freed once the array holds it (the stand-in refuses a 17th reference).
std::vector<std::string> manyArguments() {
    // The arguments are numbered from a0 to a39, so that one lost, doubled or out of place shows
    // in the comparison.
    std::vector<std::string> args;
    for (int i = 0; i < 40; ++i)
        args.push_back("a" + std::to_string(i));
    return args;
}

// In "several" the empty argument is dropped, so four are given and three arrive, while "b c"
// stays one argument in spite of its blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainArguments,
    testing::Values(ArgumentsCase{"none", {}, {}},
                    ArgumentsCase{"more_than_the_local_references", manyArguments(),
                                  manyArguments()},
                    ArgumentsCase{"several", {"a.java", "-x", "b c", ""}, {"a.java", "-x", "b c"}},
                    // Each ANSI character becomes its Java character, the euro
                    // sign (0x80) too; the record shows them in UTF-8.
                    ArgumentsCase{"bytes_above_127",
                                  {"\xe9t\xe9.java", "\xff", "\x80"},
                                  {u8"\u00e9t\u00e9.java", u8"\u00ff", u8"\u20ac"}}),
    [](const testing::TestParamInfo<ArgumentsCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Failures: what reaches standard error, the message and the exit code.

enum class VmFile {
    standIn,
    garbage,
    // A genuine library that loads without trouble but has neither of the JNI functions the
    // launcher looks up. This gets past the load and fails at the next step.
    noEntryPoints,
    withoutCreate,
    withoutDefaultArgs,
    missing,
    runtimeMissing, // a VM whose run time, a library it imports, is not there
};

// One way for a launch to fail. The same row serves both forms, so message is written without the
// "Error: " and the final line break that only the console has.
struct FailureCase {
    const char* name;
    VmFile vmFile;
    // Read by the VM in place, so of use only in rows whose vmFile is standIn; in the others that
    // library is overwritten or deleted.
    std::string settings; // stand-in settings
    std::string conf;
    std::vector<std::string> args;
    std::string err;
    std::string message;
    DWORD exitCode;
};

// Where the message is looked for. The console form runs tavi.exe with -nomsgbox, the box form
// taviw.exe without it, so the two launchers are covered by the same rows.
struct FailureForm {
    const char* name;
    bool console;
};

class VmFailure : public testing::TestWithParam<std::tuple<FailureCase, FailureForm>> {};

// Makes a working launch, spoils it as the row says, and checks the three things a user or a
// script gets: the lines on standard error, the message and the exit code.
TEST_P(VmFailure, EndsWithItsMessageAndNumber) {
    const FailureCase& c = std::get<0>(GetParam());
    bool console = std::get<1>(GetParam()).console;
    FixtureSdk sdk;
    sdk.settings = c.settings;
    Launch launch = makeLaunch(c.conf, sdk);
    // Comes after makeLaunch, which put a working VM at this path. For standIn no branch applies
    // and the file stays as it is.
    if (c.vmFile == VmFile::garbage)
        writeFile(launch.vm, "MZ");
    else if (c.vmFile == VmFile::noEntryPoints)
        copyFile(standinDirectory() + R"(\jre-bin\standin_runtime.dll)", launch.vm);
    else if (c.vmFile == VmFile::withoutCreate)
        copyFile(standinDirectory() + R"(\jvm-without-create.dll)", launch.vm);
    else if (c.vmFile == VmFile::withoutDefaultArgs)
        copyFile(standinDirectory() + R"(\jvm-without-default-args.dll)", launch.vm);
    else if (c.vmFile == VmFile::missing)
        DeleteFileA(launch.vm.c_str());
    else if (c.vmFile == VmFile::runtimeMissing)
        copyFile(standinDirectory() + R"(\jvm-dependent.dll)", launch.vm);

    std::vector<std::string> args = c.args;
    if (console)
        args.insert(args.begin(), "-nomsgbox");
    // Expanded here and not in the table, since {vm} and {jdk} are known only now that the
    // installation is made.
    std::string message = expand(c.message, launch.places());
    RunResult result;
    // The box form needs the probe, which reads the box and closes it; without that the launcher
    // would wait for a user and the run would not end.
    if (console) {
        result = runProgram(run(launch, "tavi.exe", args));
        EXPECT_EQ(result.out, "Error: " + message + "\n");
    } else {
        BoxedRun boxed = runAnsweringBox(run(launch, "taviw.exe", args));
        result = boxed.result;
        EXPECT_EQ(boxed.box.value("text"), message);
        EXPECT_EQ(boxed.box.value("caption"), defaultTitle);
        EXPECT_EQ(boxed.box.value("icon"), "error");
    }
    // Checked for both forms: the lines that explain the failure go to standard error even when
    // the message itself is in a box.
    EXPECT_EQ(result.err, expand(c.err, launch.places()));
    EXPECT_EQ(result.exitCode, c.exitCode);
}

// The start of message 3, with {vm} still to be filled in. Rows that know more about the cause add
// their lines to it, as the one for error 126 does.
const char* const vmLaunchText =
    "Unable to launch the Java Virtual Machine\nLocated at path:\n{vm}";
const char* const mainClassText = "Unable to find main class.\nClass specified is: ";
const char* const outOfMemoryText = "Out of memory, unable to invoke application.";
// What message 5 adds for the IDE's main class: the class path the VM was
// given and the one the IDE's class loader reads.
const std::string classPathLines =
    "\nThe class, in dot form: ferrant.ideimpl.IdeMain\nThe class path given to the VM: "
    "..\\lib\\tavi-loader.jar\nThe IDE's class path given to the VM: "
    "{jdk}\\lib\\tools.jar;{jdk}\\lib\\dt.jar";

// Twelve failures in two forms make 24 tests. The main_method_missing row cuts classPathLines at
// "The class path", to leave out the dot form of the IDE's class and give that of my.App. With
// string-fails=3 the first string is the initial element, the second is "a", and the third, "b",
// fails.
INSTANTIATE_TEST_SUITE_P(
    Rows, VmFailure,
    testing::Combine(
        testing::Values(
            FailureCase{"no_vm_library",
                        VmFile::missing,
                        "",
                        "",
                        {},
                        "WARNING: Cannot find default VM \"fvm\" at {jdk}\n"
                        "ERROR: Cannot find VM at: {jdk}\nAborting!\n",
                        "Unable to find a Java Virtual Machine.\nTo point to a location of a Java "
                        "Virtual Machine, please refer to the\nFerrantX6 Tavrin Install Guide "
                        "(tavi\\install.html).\nJava home tried: {jdk}",
                        2},
            FailureCase{"library_does_not_load",
                        VmFile::garbage,
                        "",
                        "SetJavaVM client\r\n",
                        {},
                        "Error: Error loading: {vm}\n",
                        vmLaunchText,
                        3},
            // Error 126: the library is there, a library it needs is not.
            FailureCase{"library_needs_a_missing_library",
                        VmFile::runtimeMissing,
                        "",
                        "SetJavaVM client\r\n",
                        {},
                        "Error: Error loading: {vm}\n",
                        std::string(vmLaunchText) +
                            "\nThe library, or a library it needs, was not found (error "
                            "126).\nThe library's folder: {jdk}\\jre\\bin\\client",
                        3},
            FailureCase{"entry_points_missing",
                        VmFile::noEntryPoints,
                        "",
                        "SetJavaVM client\r\n",
                        {},
                        "Error: can't find JNI interfaces in: {vm}\n",
                        vmLaunchText,
                        3},
            // Both entry points must be there, though only one is called.
            FailureCase{"create_entry_point_missing",
                        VmFile::withoutCreate,
                        "",
                        "SetJavaVM client\r\n",
                        {},
                        "Error: can't find JNI interfaces in: {vm}\n",
                        vmLaunchText,
                        3},
            FailureCase{"default_args_entry_point_missing",
                        VmFile::withoutDefaultArgs,
                        "",
                        "SetJavaVM client\r\n",
                        {},
                        "Error: can't find JNI interfaces in: {vm}\n",
                        vmLaunchText,
                        3},
            FailureCase{"creation_fails",
                        VmFile::standIn,
                        "create-result=-1\r\n",
                        "SetJavaVM client\r\n",
                        {},
                        "",
                        "Unable to create an instance of the Java Virtual Machine\nLocated at "
                        "path:\n{vm}\nRun with -verbose to see every option the VM was given.",
                        4},
            FailureCase{"main_class_missing",
                        VmFile::standIn,
                        "missing-class=ferrant/ideimpl/IdeMain\r\n",
                        "SetJavaVM client\r\n",
                        {},
                        "ERROR: Can't find ferrant/ideimpl/IdeMain\n",
                        std::string(mainClassText) + "ferrant/ideimpl/IdeMain" + classPathLines,
                        5},
            FailureCase{"main_method_missing",
                        VmFile::standIn,
                        "missing-method=main\r\n",
                        "SetJavaVM client\r\nSetMainClass my.App\r\n",
                        {},
                        "ERROR: Can't find Prog.main\n",
                        std::string(mainClassText) + "my/App\nThe class, in dot form: my.App" +
                            classPathLines.substr(classPathLines.find("\nThe class path")),
                        5},
            FailureCase{"update_without_main_class",
                        VmFile::standIn,
                        "",
                        "SetJavaVM client\r\n",
                        {"-update"},
                        "ERROR: No update main class: SetUpdateMainClass is not set\n",
                        std::string(mainClassText) + "(none: SetUpdateMainClass is not set)",
                        5},
            FailureCase{"array_fails",
                        VmFile::standIn,
                        "array-fails=1\r\n",
                        "SetJavaVM client\r\n",
                        {},
                        "ERROR: Out of memory\n",
                        outOfMemoryText,
                        6},
            // The first string made is the array's initial element.
            FailureCase{"second_argument_fails",
                        VmFile::standIn,
                        "string-fails=3\r\n",
                        "SetJavaVM client\r\n",
                        {"a", "b", "c"},
                        "ERROR: Out of memory\n",
                        outOfMemoryText,
                        6}),
        testing::Values(FailureForm{"box", false}, FailureForm{"console", true})),
    [](const testing::TestParamInfo<std::tuple<FailureCase, FailureForm>>& info) {
        // Combines both names, for example array_fails_box and array_fails_console, as each row
        // appears twice.
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// ---------------------------------------------------------------------------
// How main ends.

std::vector<std::string> eventNames(const std::vector<VmEvent>& events) {
    // Keeps the events that tell how main ended, in the order they were recorded. The record also
    // has others, such as the creation of the VM, which these tests would otherwise have to list.
    std::vector<std::string> names;
    for (const VmEvent& event : events)
        if (event.name == "CallStaticVoidMethod" || event.name == "returned" ||
            event.name == "exit" || event.name == "DestroyJavaVM" || event.name == "destroyed")
            names.push_back(event.name);
    return names;
}

// The order is the point: "returned" comes before DestroyJavaVM, so the launcher destroys the VM
// after main is done, and then ends with 0.
TEST(MainEnds, ByReturningThenTheVmIsDestroyed) {
    Launch launch = makeLaunch("");
    RunResult result = runProgram(run(launch, "tavi.exe", {}));
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(eventNames(launch.record()),
              (std::vector<std::string>{"CallStaticVoidMethod", "returned", "DestroyJavaVM",
                                        "destroyed"}));
}

// The IDE's main returns while its other threads run on: the launcher waits
// in DestroyJavaVM until the last of them has ended.
TEST(MainEnds, WhileOtherThreadsKeepTheVmAlive) {
    Launch launch = makeLaunch("");
    // No file of this name exists yet. Its appearance is the signal on which the VM lets
    // DestroyJavaVM return, as if the last thread had ended.
    std::string stop = launch.installation.root + "\\threads-ended";
    ProgramRun program = run(launch, "taviw.exe", {});
    // Appended after run has assigned the environment, so that PATH stays in the list.
    program.setEnv.emplace_back("TAVI_STANDIN", "destroy-until=" + stop);
    // Starts the launcher and goes on at once. runProgram would wait for its end, which comes only
    // after this test has written the stop file.
    RunningProgram launcher(program);
    ASSERT_TRUE(launcher.started());
    ASSERT_TRUE(
        waitUntil([&] { return firstEvent(launch.record(), "DestroyJavaVM") != nullptr; }, 10000));
    // Gives a launcher that does not wait the time to end, so that the next check can catch it.
    // Checked at once, it might still be running by chance.
    Sleep(200);
    // An EXPECT, not an ASSERT, so that after a failure the test still goes on to write the stop
    // file and collect the launcher.
    EXPECT_FALSE(launcher.hasEnded()) << "DestroyJavaVM returned while threads still ran";
    EXPECT_FALSE(firstEvent(launch.record(), "destroyed"));
    // The file's existence is what counts, so it is left empty.
    writeFile(stop, "");
    RunResult result = launcher.finish();
    EXPECT_EQ(result.exitCode, 0u);
    // The same four events as for a plain return: waiting delays the end but does not change its
    // course.
    EXPECT_EQ(eventNames(launch.record()),
              (std::vector<std::string>{"CallStaticVoidMethod", "returned", "DestroyJavaVM",
                                        "destroyed"}));
}

// When main ends the process itself there is no "returned" and no DestroyJavaVM, and the code is
// that of main, 42, not one of the launcher's message numbers.
TEST(MainEnds, ByEndingTheProcessWithItsOwnExitCode) {
    FixtureSdk sdk;
    sdk.settings = "main-exit=42\r\n";
    Launch launch = makeLaunch("", sdk);
    RunResult result = runProgram(run(launch, "tavi.exe", {}));
    EXPECT_EQ(result.exitCode, 42u);
    EXPECT_EQ(eventNames(launch.record()),
              (std::vector<std::string>{"CallStaticVoidMethod", "exit"}));
}

// ---------------------------------------------------------------------------
// A VM whose C run time lies in jre\bin, as in the SDKs of J2SE 5.0 and later.

struct DependencyCase {
    const char* name;
    // Becomes the operand of SetJavaHome. The relative rows use both kinds of slash.
    std::string javaHome; // {jdk} expands; relative to bin otherwise
    bool decoyOnPath;
    // Last and with a default, so that the rows with the run time in its usual place can leave it
    // out.
    bool besideTheVm = false; // the run time in jre\bin\client, beside jvm.dll
};

class VmDependency : public testing::TestWithParam<DependencyCase> {};

TEST_P(VmDependency, IsFoundInTheRuntimeDirectory) {
    const DependencyCase& c = GetParam();
    FixtureSdk sdk;
    // Installs the VM that imports standin_runtime.dll, so that loading it succeeds only if the
    // system also finds that library.
    sdk.dependentVm = true;
    Launch launch = makeLaunch("", sdk);
    // Replaces the configuration that makeLaunch wrote, since that one gives the Java home as
    // {jdk} and would hide the relative spellings under test.
    writeFile(launch.installation.bin + "\\tavi.conf",
              "SetJavaHome " + expand(c.javaHome, launch.places()) + "\r\n");
    if (c.besideTheVm) {
        std::string bin = launch.installation.jdk + "\\jre\\bin";
        // Moved and not copied: with the file gone from jre\bin, only the VM's own folder can
        // supply it.
        ASSERT_TRUE(MoveFileA((bin + "\\standin_runtime.dll").c_str(),
                              (bin + "\\client\\standin_runtime.dll").c_str()));
    }
    // With -nomsgbox a VM that does not load ends the run with a message in the output. A box
    // would leave runProgram waiting.
    ProgramRun program = run(launch, "tavi.exe", {"-nomsgbox"});
    if (c.decoyOnPath) {
        std::string decoys = launch.installation.root + "\\decoys";
        copyFile(standinDirectory() + R"(\decoy\standin_runtime.dll)",
                 decoys + "\\standin_runtime.dll");
        // The decoy's folder stands first on the PATH, so a load that relied on the PATH would
        // pick the wrong library. The assignment replaces the list, hence fixedPath is given
        // again.
        program.setEnv = {{"PATH", decoys + ";" + fixedPath}};
    }
    RunResult result = runProgram(program);
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<VmEvent> events = launch.record();
    const VmEvent* runtime = firstEvent(events, "runtime");
    ASSERT_TRUE(runtime);
    // The run time names itself in the record, so this tells which copy was loaded. The name
    // belongs to the library and not to its folder: it is still "jre-bin" after the file was moved
    // beside the VM.
    EXPECT_EQ(runtime->fields, std::vector<std::string>{"jre-bin"});
}

// The last row joins both conditions: the run time beside the VM has to win over the decoy on the
// PATH as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, VmDependency,
    testing::Values(DependencyCase{"absolute_java_home", "{jdk}", false},
                    DependencyCase{"relative_java_home", R"(..\jdk)", false},
                    DependencyCase{"relative_with_forward_slashes", "../jdk", false},
                    DependencyCase{"decoy_on_path", "{jdk}", true},
                    // The library's own directory is searched too.
                    DependencyCase{"beside_the_vm", "{jdk}", false, true},
                    DependencyCase{"beside_the_vm_decoy_on_path", "{jdk}", true, true}),
    [](const testing::TestParamInfo<DependencyCase>& info) { return info.param.name; });

} // namespace
