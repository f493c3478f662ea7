/*
 * Works out with plain strings what a launch record should hold and compares that with the real
 * one. Configuration bytes go through modelReadLines, modelParseConfigLine and
 * modelApplyNamedDirective to modelApplyDirective, which holds the rule of each directive; callers
 * that know the kind enter there directly. expectSameConfig then takes a snapshot of the real
 * record and reports the differences. The model keeps no state between calls: results depend on
 * the arguments, the directive table and the fake environment and directory.
 */
#include "config_model.h"

#include "directives.h"
#include "harness.h"

#include <cstring>

ModelConfig snapshot(const LaunchConfig& config) {
    ModelConfig model;
    model.classPath = textOf(config.classPath);
    model.libraryPath = textOf(config.libraryPath);
    model.javaHome = textOf(config.javaHome);
    model.vmName = textOf(config.vmName);
    model.mainClass = textOf(config.mainClass);
    model.userHome = textOf(config.userHome);
    model.updateMainClass = textOf(config.updateMainClass);
    model.updateClassPath = textOf(config.updateClassPath);
    model.vmOptions = entriesOf(config.vmOptions);
    model.appArgs = entriesOf(config.appArgs);

    // Slots hold name and target in turn, filled from the front. Two aliases in a block of 16 use
    // slots 0 to 3, so the walk ends with used at 4 and slots 4 to 15 must be null. The first
    // check also makes slotCount even, which keeps slots[i + 1] within the block.
    const VmAliasTable& table = config.vmAliases;
    CHECK(table.slotCount % 16 == 0 && table.slotCount >= 0, "alias slots not in blocks of 16");
    CHECK((table.slots == nullptr) == (table.slotCount == 0), "alias block and count disagree");
    int32_t used = 0;
    while (used < table.slotCount && table.slots[used])
        used += 2;
    for (int32_t i = used; i < table.slotCount; ++i)
        CHECK(table.slots[i] == nullptr, "an alias slot after the first free one is used");
    CHECK(table.usedSlots == used, "the count of used alias slots disagrees with the slots");
    for (int32_t i = 0; i < used; i += 2) {
        CHECK(table.slots[i + 1] != nullptr, "an alias without a target");
        model.vmAliases.emplace_back(table.slots[i], table.slots[i + 1]);
    }

    model.fileArgCount = config.fileArgCount;
    model.updateMode = config.updateMode;
    model.handleHelp = config.handleHelp;
    model.newInstance = config.newInstance;
    model.noShellIntegration = config.noShellIntegration;
    model.verbose = config.verbose;
    return model;
}

namespace {

std::string shown(const std::vector<std::pair<std::string, std::string>>& aliases) {
    std::string all = "{";
    for (const auto& alias : aliases)
        all += "[" + alias.first + "->" + alias.second + "]";
    return all + "}";
}

} // namespace

void expectSameConfig(const ModelConfig& expected, const LaunchConfig& actual,
                      const std::string& context) {
    ModelConfig got = snapshot(actual);
    std::string diff;
    auto field = [&](const char* name, const auto& want, const auto& have) {
        if (want != have)
            diff += std::string(name) + ": want " + shown(want) + " got " + shown(have) + "\n";
    };
    auto flag = [&](const char* name, long long want, long long have) {
        if (want != have)
            diff += std::string(name) + ": want " + std::to_string(want) + " got " +
                    std::to_string(have) + "\n";
    };
    field("classPath", expected.classPath, got.classPath);
    field("libraryPath", expected.libraryPath, got.libraryPath);
    field("javaHome", expected.javaHome, got.javaHome);
    field("vmName", expected.vmName, got.vmName);
    field("mainClass", expected.mainClass, got.mainClass);
    field("userHome", expected.userHome, got.userHome);
    field("updateMainClass", expected.updateMainClass, got.updateMainClass);
    field("updateClassPath", expected.updateClassPath, got.updateClassPath);
    field("vmOptions", expected.vmOptions, got.vmOptions);
    field("appArgs", expected.appArgs, got.appArgs);
    field("vmAliases", expected.vmAliases, got.vmAliases);
    flag("fileArgCount", expected.fileArgCount, got.fileArgCount);
    flag("updateMode", expected.updateMode, got.updateMode);
    flag("handleHelp", expected.handleHelp, got.handleHelp);
    flag("newInstance", expected.newInstance, got.newInstance);
    flag("noShellIntegration", expected.noShellIntegration, got.noShellIntegration);
    flag("verbose", expected.verbose, got.verbose);
    CHECK(diff.empty(), context + "\n" + diff);
}

std::string replacedChars(std::string t, char a, char b) {
    for (char& c : t)
        if (c == a)
            c = b;
    return t;
}

std::string lowerCase(std::string t) {
    for (char& c : t)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return t;
}

// Without copies: the directive lookup calls it a dozen times a line.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

std::string trimmed(const std::string& t, const std::string& set) {
    size_t start = t.find_first_not_of(set);
    if (start == std::string::npos)
        return "";
    size_t end = t.find_last_not_of(set);
    return t.substr(start, end - start + 1);
}

void modelAppendPathEntry(std::optional<std::string>& list, const std::string& entry) {
    if (entry.empty())
        return;
    std::string copy = replacedChars(entry, '/', '\\');
    if (!list || list->empty())
        list = copy;
    else
        *list += ";" + copy;
}

namespace {

std::optional<std::string> variable(const std::string& name) {
    const char* value = fakeVariableValue(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string withTrailingBackslash(const std::string& directory) {
    return !directory.empty() && directory.back() == '\\' ? directory : directory + "\\";
}

// Every *.jar, then every *.zip, each after a ';' unless the list ends in one.
std::string archivesOf(const std::string& directory) {
    if (directory.empty())
        return "";
    std::string dir = withTrailingBackslash(directory);
    std::string list;
    // The masks form the outer loop, so the jars precede the zips whatever the order of the
    // entries. The list starts with a ';' of its own: C:\lib with a.jar alone gives ;C:\lib\a.jar.
    for (const char* mask : {"*.jar", "*.zip"}) {
        for (const FakeDirectoryEntry& entry : fakeDirectoryEntries) {
            if (!entryMatches(mask, entry))
                continue;
            if (list.empty() || list.back() != ';')
                list += ";";
            list += dir + entry.name;
        }
    }
    return list;
}

std::string strippedTrailing(std::string t, char c) {
    while (!t.empty() && t.back() == c)
        t.pop_back();
    return t;
}

} // namespace

// Applies one directive by its kind; a kind with no case changes nothing. SetBuiltRoot appends to
// the class path like the Add directives, the other Set directives replace their field, so the
// last one wins.
void modelApplyDirective(ModelConfig& config, int kind, const std::string& value) {
    std::string backslashed = replacedChars(value, '/', '\\');
    switch (kind) {
    case AddJavaLibFile:
        modelAppendPathEntry(config.classPath, value);
        break;
    case AddJavaLibPath:
        modelAppendPathEntry(config.classPath, archivesOf(backslashed));
        break;
    case AddVMOption:
        // These two exact texts switch a flag of the record and are not passed on as VM options;
        // with another value, such as =false, they are passed on like the rest.
        if (value == "-Dapplication.handle.help=true")
            config.handleHelp = true;
        else if (value == "-Dno.shell.integration=true")
            config.noShellIntegration = true;
        else
            config.vmOptions.push_back(value);
        break;
    case AddNativeCodePath:
        modelAppendPathEntry(config.libraryPath, value);
        break;
    case SetJavaHome:
        // Takes off every trailing backslash: C:/jdk// becomes C:\jdk.
        config.javaHome = strippedTrailing(backslashed, '\\');
        break;
    case SetJavaVM:
        config.vmName = value;
        break;
    case SetMainClass:
        config.mainClass = replacedChars(value, '.', '/');
        break;
    case SetUserHomeVariable:
        // An unset or empty variable falls back to TAVI_USER_HOME. If that is unset too, the field
        // ends absent, even when an earlier directive had filled it.
        config.userHome = variable(value);
        if (!config.userHome || config.userHome->empty())
            config.userHome = variable("TAVI_USER_HOME");
        break;
    case RegisterEnvVar:
        // An unset variable adds no option, an empty one adds a pair of quotes with nothing
        // between. Only the name is lowered: Path holding C:\Bin gives -Denv.path="C:\Bin".
        if (std::optional<std::string> v = variable(value))
            config.vmOptions.push_back("-Denv." + lowerCase(value) + "=\"" + *v + "\"");
        break;
    case SetUpdateMainClass:
        config.updateMainClass = replacedChars(value, '.', '/');
        break;
    case SetUpdateClassPath:
        // Colons count as separators here: a/b.jar:c.jar becomes a\b.jar;c.jar.
        config.updateClassPath = replacedChars(backslashed, ':', ';');
        break;
    case SetBuiltRoot: {
        std::string root = withTrailingBackslash(backslashed);
        // The test for a leading dot also keeps out "." and "..", which are among the entries.
        // Root C:/out with a visible directory core adds C:\out\core\classes.
        for (const FakeDirectoryEntry& entry : fakeDirectoryEntries)
            if (entry.isDirectory && !entry.isHidden && entry.name[0] != '.')
                modelAppendPathEntry(config.classPath, root + entry.name + "\\classes");
        break;
    }
    }
}

void modelApplyNamedDirective(ModelConfig& config, const std::string& keyword,
                              const std::string& value) {
    for (const DirectiveName& directive : directiveTable) {
        if (sameIgnoringCase(keyword, directive.keyword)) {
            modelApplyDirective(config, directive.kind, value);
            return;
        }
    }
}

std::optional<ModelDirective> modelSplitDirective(const std::string& line) {
    std::string t = trimmed(line, std::string(" \r\n\t"));
    if (t.empty() || t[0] == '#')
        return std::nullopt;
    size_t keywordEnd = t.find_first_of(" \t");
    if (keywordEnd == std::string::npos)
        return std::nullopt;
    // Always finds a value: the text was trimmed, so a blank after the keyword must be followed by
    // something else. Blanks inside the value stay, so "key  a b " gives key and "a b".
    size_t valueStart = t.find_first_not_of(" \t", keywordEnd);
    return ModelDirective{t.substr(0, keywordEnd), t.substr(valueStart)};
}

void modelParseConfigLine(ModelConfig& config, const std::string& line) {
    if (std::optional<ModelDirective> directive = modelSplitDirective(line))
        modelApplyNamedDirective(config, directive->keyword, directive->value);
}

std::vector<ModelLine> modelReadLines(const std::string& bytes) {
    // The cut at Ctrl-Z comes first, then each CR that stands before an LF is dropped. A CR
    // elsewhere stays in its line.
    std::string text = bytes.substr(0, bytes.find('\x1a'));
    std::string joined;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            joined += text[i];
    std::vector<ModelLine> lines;
    LineNumber number = 1;
    // Empty lines are skipped but still numbered, so a, an empty line and b give the numbers 1 and
    // 3. A last line without LF counts as well.
    for (size_t start = 0; start < joined.size(); ++number) {
        size_t end = joined.find('\n', start);
        if (end == std::string::npos)
            end = joined.size();
        if (end > start) {
            std::string line = joined.substr(start, end - start);
            // The test for an empty line comes before the cut at NUL, so a line that starts with
            // NUL is passed on with an empty text.
            lines.push_back({line.substr(0, line.find('\0')), number});
        }
        start = end + 1;
    }
    return lines;
}
