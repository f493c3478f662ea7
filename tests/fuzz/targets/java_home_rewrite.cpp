// rewriteJavaHome on a file. Input: the new Java home up to the first LF
// (non-empty, no CR, NUL or Ctrl-Z, no blank or tab at either end, as a
// checked Java home is), then the file's bytes.
//
// After the rewrite the file must (1) be the old file with its first
// SetJavaHome line, active or commented out, replaced by the new one, its
// later active ones gone and everything else as it was, or the new line
// added at its end when it had none (the end being the first Ctrl-Z, as for
// the reader; what follows it stays as it was); and (2) read back through
// the configuration reader's rules with exactly one SetJavaHome directive,
// whose value is the new Java home. The work file must be gone.
#include "config_model.h"
#include "harness.h"

#include "java_home.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string escaped(const std::string& bytes) {
    std::string shownBytes;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            shownBytes += char(c);
        } else {
            char code[8];
            snprintf(code, sizeof code, "\\x%02x", c);
            shownBytes += code;
        }
    }
    return shownBytes;
}

bool isJavaHomeLine(const std::string& line, bool& commented) {
    size_t i = 0;
    commented = false;
    for (; i < line.size() &&
           (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '#');
         ++i)
        if (line[i] == '#')
            commented = true;
    const std::string keyword = "setjavahome";
    if (!sameIgnoringCase(line.substr(i, keyword.size()), keyword))
        return false;
    size_t after = i + keyword.size();
    return after == line.size() || line[after] == ' ' || line[after] == '\t' ||
           line[after] == '\r' || line[after] == '\n';
}

// The lines of the file, each with its LF.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        end = end == std::string::npos ? bytes.size() : end + 1;
        lines.push_back(bytes.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string expectedFile(const std::string& old, const std::string& javaHome) {
    size_t ctrlZ = old.find('\x1a');
    std::string read = old.substr(0, ctrlZ);
    std::string rest = ctrlZ == std::string::npos ? std::string() : old.substr(ctrlZ);
    std::string result;
    bool replaced = false;
    for (const std::string& line : linesOf(read)) {
        bool commented;
        if (!isJavaHomeLine(line, commented)) {
            result += line;
        } else if (!replaced) {
            replaced = true;
            size_t ending = line.find_last_not_of("\r\n") + 1;
            result += "SetJavaHome " + javaHome + line.substr(ending);
        } else if (commented) {
            result += line;
        }
    }
    if (!replaced)
        result += "\r\nSetJavaHome " + javaHome + "\r\n";
    return result + rest;
}

bool validJavaHome(const std::string& javaHome) {
    return !javaHome.empty() &&
           javaHome.find_first_of(std::string("\r\0\x1a", 3)) == std::string::npos &&
           trimmed(javaHome, " \t") == javaHome;
}

std::string firstDifference(const std::string& want, const std::string& got) {
    size_t at = 0;
    while (at < want.size() && at < got.size() && want[at] == got[at])
        ++at;
    size_t from = at < 40 ? 0 : at - 40;
    return "first difference at byte " + std::to_string(at) + "\nwant ..." +
           escaped(want.substr(from, 120)) + "\ngot  ..." + escaped(got.substr(from, 120));
}

bool exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t lineEnd = input.find('\n');
    if (lineEnd == std::string::npos)
        return -1;
    std::string javaHome = input.substr(0, lineEnd);
    std::string old = input.substr(lineEnd + 1);
    if (!validJavaHome(javaHome))
        return -1;
    resetProcessFlags();

    static const std::string path = scratchDirectory() + "/tavi.conf";
    static const std::string workPath = path + "_bak";
    writeFile(path, old);
    CHECK(rewriteJavaHome(javaHome.c_str(), path.c_str()), "the rewrite failed");
    CHECK(!exists(workPath), "the work file stayed");
    std::optional<std::string> got = readFile(path);
    CHECK(got, "the file is gone");

    std::string want = expectedFile(old, javaHome);
    CHECK(want == *got, "old file [" + escaped(old) + "]\n" + firstDifference(want, *got));

    int directives = 0;
    std::string value;
    for (const ModelLine& line : modelReadLines(*got)) {
        std::optional<ModelDirective> directive = modelSplitDirective(line.text);
        if (!directive || !sameIgnoringCase(directive->keyword, "setjavahome"))
            continue;
        ++directives;
        value = directive->value;
    }
    CHECK(directives == 1 && value == javaHome,
          "read back: " + std::to_string(directives) + " SetJavaHome directives, the last [" +
              escaped(value) + "]; old file [" + escaped(old) + "]");
    return 0;
}

// The failures, once: no file means no rewrite and no work file left; a
// read-only file stays as it was and keeps the work file beside it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string missing = scratchDirectory() + "/missing.conf";
    CHECK(!rewriteJavaHome("C:\\jdk", missing.c_str()), "a missing file was rewritten");
    CHECK(!exists(missing) && !exists(missing + "_bak"), "the missing file left files");

    std::string readOnly = scratchDirectory() + "/read-only.conf";
    writeFile(readOnly, "SetJavaHome C:\\old\r\n");
    chmod(readOnly.c_str(), 0444);
    CHECK(!rewriteJavaHome("C:\\jdk", readOnly.c_str()), "a read-only file was replaced");
    CHECK(readFile(readOnly) == std::string("SetJavaHome C:\\old\r\n"), "read-only file changed");
    CHECK(readFile(readOnly + "_bak") == std::string("SetJavaHome C:\\jdk\r\n"),
          "the work file of the failed rewrite is not complete");
    unlink(readOnly.c_str());
    unlink((readOnly + "_bak").c_str());
    return 0;
}
