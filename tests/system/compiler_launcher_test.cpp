// The compiler launcher as a user runs it from a command prompt: the
// configuration beside it, absolute class path and VM path, the user's
// directory for the compiler, and the argument log.
#include "archive_fixture.h"
#include "installation.h"
#include "test_support.h"
#include "vm_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Compiler {
    Installation installation;
    std::string start; // the user's directory
    std::string kaln;
    std::vector<std::pair<std::string, std::string>> places() const {
        return {{"jdk", installation.jdk},     {"bin", installation.bin},
                {"root", installation.root},   {"start", start},
                {"drive", start.substr(0, 2)}, {"path", fixedPath}};
    }
    std::vector<VmEvent> record() const { return readVmRecord(installation.record); }
};

Compiler makeCompiler(const std::string& name = "kaln.exe") {
    Compiler compiler;
    compiler.installation = makeInstallation();
    compiler.start = compiler.installation.root + "\\work";
    makeDirectories(compiler.start);
    compiler.kaln = installLauncher(compiler.installation, "kaln.exe", name);
    return compiler;
}

void writeConf(const Compiler& compiler, const std::string& relativePath, const std::string& text) {
    writeFile(compiler.installation.bin + "\\" + relativePath, expand(text, compiler.places()));
}

ProgramRun run(const Compiler& compiler, const std::vector<std::string>& args) {
    ProgramRun run;
    run.program = compiler.kaln;
    run.args = expand(args, compiler.places());
    run.workDir = compiler.start;
    run.vmRecord = compiler.installation.record;
    run.setEnv = {{"PATH", fixedPath}};
    return run;
}

// Which configuration file is read: each one names itself in a VM option.
struct ConfigFileCase {
    const char* name;
    const char* exeName;
    std::vector<std::string> args;
    const char* readFile; // the marker of the file read
    std::vector<std::string> mainArgs;
};

class CompilerConfigFile : public testing::TestWithParam<ConfigFileCase> {};

TEST_P(CompilerConfigFile, IsTheOneItsNameOrItsOptionsSay) {
    const ConfigFileCase& c = GetParam();
    Compiler compiler = makeCompiler(c.exeName);
    for (const char* file : {"kaln.conf", "my\\x.conf", "other.conf"})
        writeConf(compiler, file,
                  "SetJavaHome {jdk}\r\nAddVMOption -Dread=" + std::string(file) + "\r\n");
    // A file of the same name in the user's directory is never read.
    writeFile(compiler.start + "\\my\\x.conf", "SetJavaHome {jdk}\r\nAddVMOption -Dread=user\r\n");
    RunResult result = runProgram(run(compiler, c.args));
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<VmEvent> events = compiler.record();
    std::vector<std::string> options = vmOptions(events);
    ASSERT_FALSE(options.empty());
    EXPECT_EQ(options.front(), std::string("-Dread=") + c.readFile);
    EXPECT_EQ(vmMainArguments(events), c.mainArgs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompilerConfigFile,
    testing::Values(ConfigFileCase{"own_name", "kaln.exe", {"A.java"}, "kaln.conf", {"A.java"}},
                    ConfigFileCase{"windowed_name", "kalnw.exe", {}, "kaln.conf", {}},
                    ConfigFileCase{"relative_conf_against_its_directory",
                                   "kaln.exe",
                                   {"-conf", "my/x.conf", "A.java"},
                                   "my\\x.conf",
                                   {"A.java"}},
                    ConfigFileCase{
                        "configure", "kaln.exe", {"-configure", "other.conf"}, "other.conf", {}},
                    ConfigFileCase{"last_conf_wins",
                                   "kaln.exe",
                                   {"-conf", "other.conf", "-conf", "my\\x.conf"},
                                   "my\\x.conf",
                                   {}},
                    ConfigFileCase{"other_spellings_are_arguments",
                                   "kaln.exe",
                                   {"-CONF", "other.conf", "-conf=other.conf", "-configuration"},
                                   "kaln.conf",
                                   {"-CONF", "other.conf", "-conf=other.conf", "-configuration"}}),
    [](const testing::TestParamInfo<ConfigFileCase>& info) { return info.param.name; });

// The class path and the VM path are made absolute against the launcher's
// directory; the Java home may be relative to it.
TEST(CompilerPaths, ClassPathAndVmPathReachTheVmAbsolute) {
    Compiler compiler = makeCompiler();
    writeConf(compiler, "kaln.conf",
              "SetJavaHome ..\\jdk\r\nAddVMOption -Xmx32m\r\nAddJavaLibFile ../lib/a.jar\r\n"
              "AddJavaLibFile \\tools\\d.jar\r\nAddJavaLibFile C:\\x\\b.jar\r\n");
    RunResult result = runProgram(run(compiler, {"-verbose"}));
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<std::string> options = expand(
        std::vector<std::string>{
            "-Xmx32m", "-Djava.library.path={path}", "-Dide.user.dir=",
            "-Djava.class.path={bin}\\..\\lib\\a.jar;{drive}\\tools\\d.jar;C:\\x\\b.jar;"
            "{bin}\\..\\jdk\\lib\\tools.jar;{bin}\\..\\jdk\\lib\\dt.jar"},
        compiler.places());
    EXPECT_EQ(withoutDiscoveryLines(result.out),
              verboseLines(options,
                           expand("{bin}\\..\\jdk\\jre\\bin\\client\\jvm.dll", compiler.places())));
    EXPECT_EQ(vmOptions(compiler.record()), options);
}

// kaln's class path holds the archives of an AddJavaLibPath directory as the
// system's searches "*.jar" then "*.zip" list them; making the list absolute
// drops its empty entries.
class CompilerLibraryDirectory : public testing::TestWithParam<ArchiveDirectoryCase> {};

std::string withoutEmptyEntries(const std::string& list) {
    std::string kept;
    for (size_t begin = 0; begin <= list.size();) {
        size_t end = std::min(list.find(';', begin), list.size());
        if (end > begin)
            kept += (kept.empty() ? "" : ";") + list.substr(begin, end - begin);
        begin = end + 1;
    }
    return kept;
}

TEST_P(CompilerLibraryDirectory, ReachesTheClassPathAsTheTwoSearchesListIt) {
    const ArchiveDirectoryCase& c = GetParam();
    Compiler compiler = makeCompiler();
    std::string dir = makeArchiveDirectory(compiler.installation.root, c);
    ASSERT_FALSE(dir.empty()) << "cannot make the directory of " << c.name;
    std::string why = whyTheCaseCannotShow(dir, c);
    if (!why.empty())
        GTEST_SKIP() << why;
    writeConf(compiler, "kaln.conf", "SetJavaHome {jdk}\r\nAddJavaLibPath " + dir + "\r\n");
    RunResult result = runProgram(run(compiler, {}));
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::string classPath =
        withoutEmptyEntries(searchedArchives(dir + "\\") +
                            expand(";{jdk}\\lib\\tools.jar;{jdk}\\lib\\dt.jar", compiler.places()));
    std::vector<std::string> options = vmOptions(compiler.record());
    ASSERT_FALSE(options.empty());
    EXPECT_EQ(options.back(), "-Djava.class.path=" + classPath);
}

INSTANTIATE_TEST_SUITE_P(Directories, CompilerLibraryDirectory,
                         testing::ValuesIn(archiveDirectoryCases),
                         [](const testing::TestParamInfo<ArchiveDirectoryCase>& info) {
                             return info.param.name;
                         });

// The compiler gets a relative source name as typed and resolves it itself,
// in the user's directory, where the VM runs.
TEST(CompilerPaths, RelativeSourceNameReachesTheCompilerUnchanged) {
    Compiler compiler = makeCompiler();
    writeConf(compiler, "kaln.conf", "SetJavaHome ..\\jdk\r\n");
    writeFile(compiler.start + "\\Hello.java", "class Hello {}");
    RunResult result = runProgram(run(compiler, {"-d", "out", "Hello.java"}));
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<VmEvent> events = compiler.record();
    EXPECT_EQ(vmMainArguments(events), (std::vector<std::string>{"-d", "out", "Hello.java"}));
    const VmEvent* directory = firstEvent(events, "currentDirectory");
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->fields, std::vector<std::string>{compiler.start});
}

// The checks come in their order: the Java home, then the VM, both while the
// launcher's directory is current. Here the user gives a valid Java home in
// the prompt, and the command line's Java home, applied again afterwards,
// names nothing: the Java home check speaks, not the VM choice.
TEST(CompilerChecks, JavaHomeIsTestedBeforeTheVmIsChosen) {
    Compiler compiler = makeCompiler();
    writeConf(compiler, "kaln.conf", "SetJavaHome {root}\\nowhere\r\n");
    writeConf(compiler, "tavi.conf", "# the IDE, without a Java home\r\n");
    std::string bad = compiler.installation.root + "\\nowhere-either";
    RunningProgram kaln(run(compiler, {"--SetJavaHome=" + bad}));
    ASSERT_TRUE(kaln.started());
    ProbeReport prompt = runProbe({"dialog", std::to_string(kaln.processId()),
                                   "settext=" + compiler.installation.jdk, "click=1"});
    ASSERT_EQ(prompt.exitCode, 0u) << "no Java home prompt";
    ProbeReport box = probeBox(kaln.processId());
    RunResult result = kaln.finish();
    EXPECT_EQ(box.value("text"), "Cannot find a J2SE SDK installed at path: " + bad + ".\n");
    EXPECT_EQ(result.exitCode, 8u);
    EXPECT_EQ(result.err, "");
}

// The argument log is written to a fixed file: one test at a time uses it.
TEST(CompilerArgumentLog, HoldsTheLastRunWithArgumentZeroAsReceived) {
    Compiler compiler = makeCompiler();
    writeConf(compiler, "kaln.conf", "SetJavaHome {jdk}\r\n");
    const std::string log = R"(C:\kaln_parms.log)";
    DeleteFileA(log.c_str());
    for (const char* arguments : {"first.java", "-g \"A b.java\""}) {
        ProgramRun program = run(compiler, {});
        program.commandLine = std::string("kaln ") + arguments;
        program.setEnv.emplace_back("DUMP_KALN_ARGS", "");
        RunResult result = runProgram(program);
        EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
    }
    EXPECT_EQ(readFile(log), "New Kaln run:\r\n"
                             "------------\r\n"
                             "arg[0] = <kaln>\r\n"
                             "arg[1] = <-g>\r\n"
                             "arg[2] = <A b.java>\r\n");
    DeleteFileA(log.c_str());
    // Without the variable nothing is written.
    RunResult quiet = runProgram(run(compiler, {"x"}));
    EXPECT_EQ(quiet.exitCode, 0u);
    EXPECT_FALSE(fileExists(log));
}

TEST(CompilerMessages, BoxTitleIsTheDefaultOne) {
    Compiler compiler = makeCompiler();
    BoxedRun boxed = runAnsweringBox(run(compiler, {}));
    EXPECT_EQ(boxed.box.value("caption"), defaultTitle);
    EXPECT_EQ(boxed.box.value("text"), "Unable to open the following configuration file:\n[" +
                                           compiler.installation.bin + "\\kaln.conf]");
    EXPECT_EQ(boxed.result.exitCode, 7u);
}

TEST(CompilerMessages, ConfOperandMissing) {
    Compiler compiler = makeCompiler();
    writeConf(compiler, "kaln.conf", "SetJavaHome {jdk}\r\n");
    BoxedRun boxed = runAnsweringBox(run(compiler, {"A.java", "-conf"}));
    EXPECT_EQ(boxed.box.value("text"),
              "-conf or -configure operand missing, configuration file name expected");
    EXPECT_EQ(boxed.result.exitCode, 11u);
}

// A relative Java home is read against the launcher's directory, where the
// Java home test and the VM choice are made; the user's directory becomes
// current only after them. From the user's directory, "..\jdk" names
// another place.
struct RelativeHomeCase {
    const char* name;
    bool javaThere; // ..\jdk from the user's directory has java.exe, but no VM
};

class CompilerRelativeJavaHome : public testing::TestWithParam<RelativeHomeCase> {};

TEST_P(CompilerRelativeJavaHome, IsTheSdkBesideTheInstallation) {
    Compiler compiler = makeCompiler();
    compiler.start = compiler.installation.root + "\\work\\project";
    makeDirectories(compiler.start);
    std::string elsewhere = compiler.installation.root + "\\work\\jdk";
    if (GetParam().javaThere)
        writeFile(elsewhere + "\\jre\\bin\\java.exe", "MZ");
    writeConf(compiler, "kaln.conf", "SetJavaHome ..\\jdk\r\n");
    RunResult result = runProgram(run(compiler, {"-verbose", "A.java"}));
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    EXPECT_NE(result.out.find("JVM path is " + compiler.installation.bin +
                              "\\..\\jdk\\jre\\bin\\client\\jvm.dll\n"),
              std::string::npos)
        << result.out;
    std::vector<VmEvent> events = compiler.record();
    EXPECT_EQ(vmMainArguments(events), std::vector<std::string>{"A.java"});
    const VmEvent* directory = firstEvent(events, "currentDirectory");
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->fields, std::vector<std::string>{compiler.start});
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CompilerRelativeJavaHome,
                         testing::Values(RelativeHomeCase{"nothing_there", false},
                                         RelativeHomeCase{"java_without_vm_there", true}),
                         [](const testing::TestParamInfo<RelativeHomeCase>& info) {
                             return info.param.name;
                         });

// A VM library that lacks either of the two entry points is refused before
// any call into it.
class CompilerVmEntryPoints : public testing::TestWithParam<const char*> {};

TEST_P(CompilerVmEntryPoints, BothMustBeThere) {
    Compiler compiler = makeCompiler();
    writeConf(compiler, "kaln.conf", "SetJavaHome {jdk}\r\nSetJavaVM client\r\n");
    std::string vm = compiler.installation.jdk + "\\jre\\bin\\client\\jvm.dll";
    ASSERT_TRUE(copyFile(standinDirectory() + "\\" + GetParam(), vm));
    BoxedRun boxed = runAnsweringBox(run(compiler, {"A.java"}));
    EXPECT_EQ(boxed.box.value("text"),
              "Unable to launch the Java Virtual Machine\nLocated at path:\n" + vm);
    EXPECT_EQ(boxed.result.err, "Error: can't find JNI interfaces in: " + vm + "\n");
    EXPECT_EQ(boxed.result.exitCode, 3u);
    EXPECT_EQ(eventsNamed(compiler.record(), "JNI_CreateJavaVM").size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Builds, CompilerVmEntryPoints,
                         testing::Values("jvm-without-create.dll", "jvm-without-default-args.dll"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name = name.substr(4, name.size() - 8);
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

TEST(CompilerMessages, HelpGoesToStandardOutput) {
    Compiler compiler = makeCompiler();
    writeConf(compiler, "kaln.conf", "SetJavaHome {jdk}\r\n");
    RunResult result = runProgram(run(compiler, {"-help"}));
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.out.substr(0, 29), "Ferrant Tavrin X7\n\nCommands: ");
}

} // namespace
