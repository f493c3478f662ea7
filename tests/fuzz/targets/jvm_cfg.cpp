// jvm.cfg lines through parseJvmCfgLine, then the choice of the jvm.dll.
// Input: a first line naming the VM directories that hold a jvm.dll,
// separated by blanks ("<empty>" for the empty target); a second line with
// the VM asked for (none when empty); the rest is jvm.cfg, read by
// forEachLine's rules.
#include "config_model.h"
#include "harness.h"

#include "directives.h"
#include "messages.h"
#include "vm_catalogue.h"

#include <cstdlib>
#include <set>

namespace {

const char* const javaHome = "C:\\jdk";
const size_t comparedLines = 32;

std::string libraryPath(const std::string& target) {
    return std::string(javaHome) + "\\jre\\bin\\" + target + "\\jvm.dll";
}

// One line of the catalogue's grammar, as its comment gives it; false when
// the line ends the launch.
bool modelJvmCfgLine(ModelConfig& model, const std::string& line) {
    std::string t = trimmed(line, " \r\n\t");
    if (t.empty() || t[0] != '-')
        return true;
    size_t nameEnd = t.find_first_of(" \t");
    if (nameEnd == std::string::npos) {
        model.vmAliases.emplace_back(t, t);
        return true;
    }
    std::string name = t.substr(1, nameEnd - 1);
    size_t kindStart = t.find_first_not_of(" \t", nameEnd + 1);
    size_t kindEnd = t.find_first_of(" \t", kindStart);
    std::string kind =
        t.substr(kindStart, kindEnd == std::string::npos ? std::string::npos : kindEnd - kindStart);
    std::string operand;
    if (kindEnd != std::string::npos) {
        size_t operandStart = t.find_first_not_of(" \t", kindEnd + 1);
        if (operandStart != std::string::npos)
            operand = t.substr(operandStart);
    }
    if (sameIgnoringCase(kind, "known")) {
        model.vmAliases.emplace_back(name, name);
    } else if (sameIgnoringCase(kind, "aliased_to")) {
        std::string target = operand.empty() ? name : operand;
        if (!operand.empty() && operand[0] == '-')
            target = operand.substr(1);
        model.vmAliases.emplace_back(name, target);
    } else if (sameIgnoringCase(kind, "error")) {
        model.vmAliases.emplace_back(name, "");
    } else if (sameIgnoringCase(kind, "warn")) {
        model.vmAliases.emplace_back(name, "fvm");
    } else {
        return false;
    }
    return true;
}

// The VM asked for: its first entry that is present, unless an entry marked
// "error" comes first; else the first present entry of the table.
std::optional<std::string> modelChoice(const ModelConfig& model,
                                       const std::set<std::string>& present) {
    std::string asked = model.vmName && !model.vmName->empty() ? *model.vmName : "fvm";
    for (const auto& alias : model.vmAliases) {
        if (alias.first != asked)
            continue;
        if (alias.second.empty())
            return std::nullopt;
        if (present.count(alias.second))
            return libraryPath(alias.second);
    }
    for (const auto& alias : model.vmAliases)
        if (present.count(alias.second))
            return libraryPath(alias.second);
    return std::nullopt;
}

std::string firstLine(std::string& rest) {
    size_t end = rest.find('\n');
    std::string line = rest.substr(0, end);
    rest = end == std::string::npos ? "" : rest.substr(end + 1);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    resetProcessFlags();
    std::string rest(reinterpret_cast<const char*>(data), size);
    std::set<std::string> present;
    std::string targets = firstLine(rest);
    for (size_t start = 0; start < targets.size();) {
        size_t end = targets.find(' ', start);
        if (end == std::string::npos)
            end = targets.size();
        std::string target = targets.substr(start, end - start);
        present.insert(target == "<empty>" ? "" : target);
        start = end + 1;
    }
    std::set<std::string> presentPaths;
    for (const std::string& target : present)
        presentPaths.insert(libraryPath(target));
    fakePathExists = [&](const std::string& path) { return presentPaths.count(path) > 0; };
    std::string vmName = firstLine(rest);
    vmName = vmName.substr(0, vmName.find('\0'));

    LaunchConfig config;
    applyDirective(config, SetJavaHome, javaHome);
    ModelConfig model;
    modelApplyDirective(model, SetJavaHome, javaHome);
    if (!vmName.empty()) {
        applyDirective(config, SetJavaVM, vmName.c_str());
        model.vmName = vmName;
    }

    // The lines of the file as forEachLine hands them over; read here, since
    // an unknown entry ends the launch in the middle of the file.
    bool launchEnded = false;
    size_t lines = 0;
    for (const ModelLine& line : modelReadLines(rest)) {
        bool goesOn = modelJvmCfgLine(model, line.text);
        std::optional<int> ended =
            endedProcessReclaiming([&] { parseJvmCfgLine(config, line.text.c_str()); });
        CHECK(goesOn == !ended, "[" + line.text + "]: ending " + (goesOn ? "not " : "") +
                                    "expected, got " + (ended ? "an ending" : "none"));
        if (ended) {
            CHECK(*ended == msgJvmCfgEntry, "ended with " + std::to_string(*ended));
            launchEnded = true;
            break;
        }
        // Past the first lines only once, at the end: a comparison per line
        // costs time quadratic in the file.
        if (++lines <= comparedLines)
            expectSameConfig(model, config, "after jvm.cfg line [" + line.text + "]");
    }
    if (!launchEnded) {
        expectSameConfig(model, config, "after the whole file");
        std::optional<std::string> want = modelChoice(model, present);
        char* chosen = chooseVmLibrary(config);
        std::optional<std::string> got = textOf(chosen);
        free(chosen);
        if (!model.vmName || model.vmName->empty())
            model.vmName = "fvm";
        CHECK(want == got, "chose " + shown(got) + ", want " + shown(want));
        expectSameConfig(model, config, "after the choice");
    }
    releaseLaunchConfig(config);
    fakePathExists = nullptr;
    return 0;
}
