// The archive that `cpack -G ZIP` makes, as a user unpacks and starts it.
// The test fixture Package.IsMade makes it and unpacks it into
// test-work\package; every test that changes a file works on a copy.
#include "directives.h"
#include "installation.h"
#include "messages.h"
#include "test_support.h"
#include "vm_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The folder the archive was unpacked into, which holds the IDE's folder.
std::string unpackedArchive() {
    return parentOf(binDirectory()) + "\\test-work\\package";
}

std::string lower(std::string text) {
    for (char& c : text)
        c = char(tolower(static_cast<unsigned char>(c)));
    return text;
}

// The names in a directory; directories end in '\'.
std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        names.insert(name + (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? "\\" : ""));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

void copyTree(const std::string& from, const std::string& to) {
    makeDirectories(to);
    for (const std::string& name : namesIn(from)) {
        if (name.back() == '\\')
            copyTree(from + "\\" + name.substr(0, name.size() - 1),
                     to + "\\" + name.substr(0, name.size() - 1));
        else
            ASSERT_TRUE(copyFile(from + "\\" + name, to + "\\" + name)) << from << "\\" << name;
    }
}

// A product folder of the test's own: the unpacked IDE folder, and a fixture
// SDK where the launchers look first (..\..\jdk from tavi\bin).
struct Product {
    std::string root;
    std::string bin;    // root\tavi\bin
    std::string record; // the stand-in VM's record
};

Product makeProduct(const FixtureSdk& sdk = FixtureSdk()) {
    Product product;
    product.root = freshTestDirectory();
    product.bin = product.root + "\\tavi\\bin";
    product.record = product.root + "\\vm-record.txt";
    copyTree(unpackedArchive() + "\\tavi", product.root + "\\tavi");
    makeFixtureSdk(product.root + "\\jdk", sdk);
    return product;
}

RunResult runFrom(const Product& product, const std::string& program,
                  const std::vector<std::string>& args) {
    ProgramRun run;
    run.program = product.bin + "\\" + program;
    run.workDir = product.root;
    run.args = args;
    run.setEnv = {{"PATH", fixedPath}};
    return runProgram(run);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The reports a configuration file can cause: unknown keywords and lines
// without a value.
std::vector<std::string> configurationComplaints(const std::string& err) {
    std::vector<std::string> complaints;
    for (const std::string& line : linesOf(err))
        if (line.find("Unknown directive") != std::string::npos ||
            line.find("is invalid") != std::string::npos)
            complaints.push_back(line);
    return complaints;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// ---------------------------------------------------------------------------

TEST(Package, HoldsTheIdeFolderWithItsProgramsSamplesGuideAndNotes) {
    const std::string root = unpackedArchive();
    EXPECT_EQ(namesIn(root), std::set<std::string>{"tavi\\"});
    EXPECT_EQ(namesIn(root + "\\tavi"), (std::set<std::string>{"bin\\", "doc\\", "install.html"}));
    // Only what a user runs or edits: no debug data, no test programs.
    EXPECT_EQ(
        namesIn(root + "\\tavi\\bin"),
        (std::set<std::string>{"kaln.conf", "kaln.exe", "tavi.conf", "tavi.exe", "taviw.exe"}));
    std::set<std::string> doc = namesIn(root + "\\tavi\\doc");
    EXPECT_TRUE(doc.count("README.txt"));
    EXPECT_TRUE(doc.count("third-party-notices.txt"));
    for (const char* program : {"taviw.exe", "tavi.exe", "kaln.exe"})
        EXPECT_EQ(readFile(root + "\\tavi\\bin\\" + program),
                  readFile(binDirectory() + "\\" + program))
            << program << " is not the built program";
}

struct SampleCase {
    const char* name;
    const char* program;
    const char* sample;
    const char* exampleOption; // an AddVMOption example that reaches the VM
};

void PrintTo(const SampleCase& c, std::ostream* out) {
    *out << c.name;
}

const SampleCase samples[] = {
    {"ide", "tavi.exe", "tavi.conf", "-Xmx512m"},
    {"compiler", "kaln.exe", "kaln.conf", "-Xmx256m"},
};

// An example is a directive behind a single '#', as "#SetJavaVM client";
// prose follows "# ".
bool isExample(const std::string& line) {
    return line.size() > 1 && line[0] == '#' && isalpha(static_cast<unsigned char>(line[1]));
}

class Sample : public testing::TestWithParam<SampleCase> {};

TEST_P(Sample, NamesEveryDirectiveInAnExampleAndIsWrittenWithWindowsLineEnds) {
    std::string text = readFile(unpackedArchive() + "\\tavi\\bin\\" + GetParam().sample);
    ASSERT_FALSE(text.empty());
    std::set<std::string> named;
    for (const std::string& line : linesOf(text))
        if (isExample(line))
            named.insert(lower(line.substr(1, line.find_first_of(" \t") - 1)));
    std::set<std::string> directives;
    for (const DirectiveName& directive : directiveTable)
        directives.insert(directive.keyword);
    EXPECT_EQ(named, directives);

    size_t lineFeeds = std::count(text.begin(), text.end(), '\n');
    EXPECT_EQ(occurrences(text, "\r\n"), lineFeeds);
}

// Nothing in a sample as shipped is active, and every example is a line the
// launcher takes without a complaint once its '#' is removed.
TEST_P(Sample, RunsAsShippedAndWithEveryExampleTakenIn) {
    const SampleCase& c = GetParam();
    Product product = makeProduct();
    const std::string conf = product.bin + "\\" + c.sample;

    RunResult shipped = runFrom(product, c.program, {quietShell, "-verbose"});
    EXPECT_EQ(shipped.exitCode, 0u) << shipped.out << shipped.err;
    EXPECT_EQ(configurationComplaints(shipped.err), std::vector<std::string>{});
    std::vector<VmEvent> record = readVmRecord(product.record);
    EXPECT_FALSE(contains(vmOptions(record), c.exampleOption));
    EXPECT_TRUE(staticCall(record, "main") != nullptr) << shipped.out << shipped.err;

    std::string active;
    for (const std::string& line : linesOf(readFile(conf)))
        active += (isExample(line) ? line.substr(1) : line) + "\r\n";
    writeFile(conf, active);
    DeleteFileA(product.record.c_str());
    RunResult taken = runFrom(product, c.program, {quietShell});
    EXPECT_EQ(taken.exitCode, 0u) << taken.out << taken.err;
    EXPECT_EQ(configurationComplaints(taken.err), std::vector<std::string>{});
    record = readVmRecord(product.record);
    EXPECT_TRUE(contains(vmOptions(record), c.exampleOption)) << taken.out << taken.err;
    EXPECT_TRUE(staticCall(record, "main") != nullptr) << taken.out << taken.err;
}

INSTANTIATE_TEST_SUITE_P(Files, Sample, testing::ValuesIn(samples),
                         [](const testing::TestParamInfo<SampleCase>& info) {
                             return info.param.name;
                         });

TEST(UnpackedPackage, TaviVerboseStartsTheSdkBesideTheIdeFolder) {
    Product product = makeProduct();
    RunResult result = runFrom(product, "tavi.exe", {quietShell, "-verbose", "Hello.java"});
    EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
    EXPECT_FALSE(result.timedOut);
    std::vector<std::string> lines = linesOf(result.out);
    EXPECT_TRUE(contains(lines, R"(JVM path is ..\..\jdk\jre\bin\client\jvm.dll)")) << result.out;
    EXPECT_TRUE(contains(lines, "JNI Option: -Dide.config_pathname=" + product.bin + "\\tavi.conf"))
        << result.out;
    EXPECT_TRUE(contains(lines, "Added app cmd line arg: Hello.java")) << result.out;

    std::vector<VmEvent> record = readVmRecord(product.record);
    const VmEvent* main = staticCall(record, "main");
    ASSERT_NE(main, nullptr) << result.out << result.err;
    EXPECT_EQ(callArguments(*main), std::vector<std::string>{"Hello.java"});
}

// The message for a missing VM names the guide by a path that holds from the
// folder the archive was unpacked into.
TEST(UnpackedPackage, MissingVmMessageNamesTheGuideItShips) {
    FixtureSdk noVm;
    noVm.vmDirectories = {};
    Product product = makeProduct(noVm);
    RunResult result = runFrom(product, "tavi.exe", {quietShell, "-nomsgbox"});
    EXPECT_EQ(result.exitCode, 2u) << result.out << result.err;
    size_t open = result.out.find("Install Guide (");
    size_t close = result.out.find(')', open);
    ASSERT_NE(close, std::string::npos) << result.out;
    std::string guide = result.out.substr(open + 15, close - open - 15);
    EXPECT_EQ(guide, "tavi\\install.html");
    EXPECT_TRUE(fileExists(product.root + "\\" + guide)) << product.root << "\\" << guide;
}

// What the message reader looks up: every message, by its number and text,
// and the places the launchers look for a Java home.
TEST(InstallGuide, ExplainsEveryMessageTheRegistryValueThePromptAndJvmCfg) {
    std::string guide = readFile(unpackedArchive() + "\\tavi\\install.html");
    ASSERT_FALSE(guide.empty());
    for (int id = msgNoError + 1; id < messageCount; ++id) {
        std::string text = messageTable[id];
        std::string firstLine = text.substr(0, text.find_first_of("\n%"));
        std::string row = "<tr id=\"message-" + std::to_string(id) + "\"><td class=\"number\">" +
                          std::to_string(id) + "</td><td>" + firstLine;
        EXPECT_NE(guide.find(row), std::string::npos) << "message " << id << ": " << firstLine;
    }
    for (const char* named :
         {"HKEY_CURRENT_USER\\Software\\Ferrant\\Tavrin\\4.7.2.Preview\\JDKLocation",
          "Enter the full pathname for java.exe:", "jre\\lib\\jvm.cfg", "jre\\bin\\java.exe",
          "Exit code 1 without a message"})
        EXPECT_NE(guide.find(named), std::string::npos) << named;
}

} // namespace
