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

// The Java of the package's architecture as the samples describe it: a
// 32-bit J2SE SDK has the client VM, a 64-bit one the server VM alone.
const bool wideBuild = sizeof(void*) == 8;
const char* const packageVm = wideBuild ? "server" : "client";

FixtureSdk packageSdk() {
    FixtureSdk sdk;
    if (wideBuild) {
        sdk.jvmCfg = "-server KNOWN\n-client IGNORE\n";
        sdk.vmDirectories = {"server"};
    }
    return sdk;
}

Product makeProduct(const FixtureSdk& sdk = packageSdk()) {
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
    EXPECT_EQ(namesIn(root + "\\tavi"),
              (std::set<std::string>{"bin\\", "doc\\", "guide\\", "install.html"}));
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
    const char* mainClass;     // as FindClass receives it
    // Beside the VM, the directives active as shipped.
    std::vector<std::string> alsoActive;
};

void PrintTo(const SampleCase& c, std::ostream* out) {
    *out << c.name;
}

const SampleCase samples[] = {
    {"ide", "tavi.exe", "tavi.conf", "-Xmx512m", "ferrant/ideimpl/IdeMain", {}},
    {"compiler",
     "kaln.exe",
     "kaln.conf",
     "-Xmx256m",
     "ferrant/compiler/Main",
     {"SetMainClass ferrant.compiler.Main"}},
};

// An example is a directive behind a single '#', as "#SetJavaVM client";
// prose follows "# ".
bool isExample(const std::string& line) {
    return line.size() > 1 && line[0] == '#' && isalpha(static_cast<unsigned char>(line[1]));
}

bool isActive(const std::string& line) {
    return !line.empty() && isalpha(static_cast<unsigned char>(line[0]));
}

std::string keywordOf(const std::string& directive) {
    return lower(directive.substr(0, directive.find_first_of(" \t")));
}

bool loadedClass(const std::vector<VmEvent>& record, const std::string& name) {
    for (const VmEvent& event : record)
        if (event.name == "FindClass" && !event.fields.empty() && event.fields[0] == name &&
            event.fields.back() == "found")
            return true;
    return false;
}

class Sample : public testing::TestWithParam<SampleCase> {};

TEST_P(Sample, NamesEveryDirectiveAndIsWrittenWithWindowsLineEnds) {
    std::string text = readFile(unpackedArchive() + "\\tavi\\bin\\" + GetParam().sample);
    ASSERT_FALSE(text.empty());
    std::set<std::string> named;
    for (const std::string& line : linesOf(text))
        if (isExample(line))
            named.insert(keywordOf(line.substr(1)));
        else if (isActive(line))
            named.insert(keywordOf(line));
    std::set<std::string> directives;
    for (const DirectiveName& directive : directiveTable)
        directives.insert(directive.keyword);
    EXPECT_EQ(named, directives);

    size_t lineFeeds = std::count(text.begin(), text.end(), '\n');
    EXPECT_EQ(occurrences(text, "\r\n"), lineFeeds);
}

// As shipped, a sample chooses the VM that the Java of the package's
// architecture has (no warning of a missing VM) and kaln.conf the compiler's
// class; every example is a line the launcher takes without a complaint once
// its '#' is removed.
TEST_P(Sample, RunsAsShippedOnThePackagesJavaAndWithEveryExampleTakenIn) {
    const SampleCase& c = GetParam();
    Product product = makeProduct();
    const std::string conf = product.bin + "\\" + c.sample;

    std::vector<std::string> active;
    for (const std::string& line : linesOf(readFile(conf)))
        if (isActive(line))
            active.push_back(line);
    std::vector<std::string> expected = {std::string("SetJavaVM ") + packageVm};
    expected.insert(expected.end(), c.alsoActive.begin(), c.alsoActive.end());
    EXPECT_EQ(active, expected);

    RunResult shipped = runFrom(product, c.program, {quietShell, "-verbose"});
    EXPECT_EQ(shipped.exitCode, 0u) << shipped.out << shipped.err;
    EXPECT_EQ(configurationComplaints(shipped.err), std::vector<std::string>{});
    EXPECT_EQ(shipped.err.find("Cannot find default VM"), std::string::npos) << shipped.err;
    EXPECT_NE(shipped.out.find(std::string("\\jdk\\jre\\bin\\") + packageVm + "\\jvm.dll"),
              std::string::npos)
        << shipped.out;
    std::vector<VmEvent> record = readVmRecord(product.record);
    EXPECT_FALSE(contains(vmOptions(record), c.exampleOption));
    EXPECT_TRUE(loadedClass(record, c.mainClass)) << shipped.out << shipped.err;
    EXPECT_TRUE(staticCall(record, "main") != nullptr) << shipped.out << shipped.err;

    std::string taken;
    for (const std::string& line : linesOf(readFile(conf)))
        taken += (isExample(line) ? line.substr(1) : line) + "\r\n";
    writeFile(conf, taken);
    DeleteFileA(product.record.c_str());
    RunResult run = runFrom(product, c.program, {quietShell});
    EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
    EXPECT_EQ(configurationComplaints(run.err), std::vector<std::string>{});
    record = readVmRecord(product.record);
    EXPECT_TRUE(contains(vmOptions(record), c.exampleOption)) << run.out << run.err;
    EXPECT_TRUE(staticCall(record, "main") != nullptr) << run.out << run.err;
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
    EXPECT_TRUE(
        contains(lines, std::string(R"(JVM path is ..\..\jdk\jre\bin\)") + packageVm + "\\jvm.dll"))
        << result.out;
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

// The values of one attribute in a page: href="...", src="..." or id="...".
std::vector<std::string> attributeValues(const std::string& page, const std::string& attribute) {
    std::vector<std::string> values;
    const std::string opening = " " + attribute + "=\"";
    for (size_t at = page.find(opening); at != std::string::npos; at = page.find(opening, at + 1)) {
        size_t start = at + opening.size();
        size_t end = page.find('"', start);
        if (end == std::string::npos)
            break;
        std::string value = page.substr(start, end - start);
        for (size_t amp = value.find("&amp;"); amp != std::string::npos;
             amp = value.find("&amp;", amp + 1))
            value.erase(amp + 1, 4);
        values.push_back(value);
    }
    return values;
}

std::string fullPath(const std::string& dir, std::string relative) {
    std::replace(relative.begin(), relative.end(), '/', '\\');
    char full[MAX_PATH * 4];
    DWORD length = GetFullPathNameA((dir + "\\" + relative).c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full ? std::string(full, length) : std::string();
}

std::string directoryOf(const std::string& path) {
    return path.substr(0, path.find_last_of('\\'));
}

// The install guide and the user guide's HTML pages, as a user opens them
// from the unpacked folder: every link leads to a page of the package and to
// an anchor in it, and every picture is a PNG file there.
TEST(PackagedGuide, EveryLinkAndPictureOfItsPagesResolvesInThePackage) {
    const std::string ide = fullPath(unpackedArchive(), "tavi");
    std::vector<std::string> pages = {ide + "\\install.html"};
    for (const std::string& name : namesIn(ide + "\\guide"))
        if (name.size() > 5 && name.substr(name.size() - 5) == ".html")
            pages.push_back(ide + "\\guide\\" + name);
    ASSERT_GT(pages.size(), 2u) << "the package holds no guide pages in " << ide << "\\guide";
    EXPECT_TRUE(contains(attributeValues(readFile(pages[0]), "href"), "guide/index.html"))
        << "install.html does not link the user guide";

    size_t links = 0, anchors = 0, pictures = 0;
    for (const std::string& page : pages) {
        std::string text = readFile(page);
        ASSERT_FALSE(text.empty()) << page;
        for (const std::string& href : attributeValues(text, "href")) {
            if (href.find("://") != std::string::npos || href.rfind("mailto:", 0) == 0)
                continue;
            std::string file = href.substr(0, href.find('#'));
            std::string anchor =
                href.find('#') == std::string::npos ? "" : href.substr(href.find('#') + 1);
            std::string target = file.empty() ? page : fullPath(directoryOf(page), file);
            ++links;
            ASSERT_TRUE(fileExists(target)) << page << " links to " << href << ": no " << target;
            EXPECT_EQ(target.rfind(ide, 0), 0u) << page << " links out of the package: " << href;
            if (anchor.empty())
                continue;
            ++anchors;
            EXPECT_TRUE(contains(attributeValues(readFile(target), "id"), anchor))
                << page << " links to " << href << ", which has no such anchor";
        }
        for (const std::string& src : attributeValues(text, "src")) {
            std::string picture = fullPath(directoryOf(page), src);
            ++pictures;
            EXPECT_EQ(readFile(picture).substr(0, 4), "\x89PNG") << page << " shows " << src;
        }
    }
    // The guide links between its pages, to their headings, and shows pictures.
    EXPECT_GT(links, 20u);
    EXPECT_GT(anchors, 5u);
    EXPECT_GE(pictures, 3u);
}

} // namespace
