// The process's argument vector through the launcher's scans, as the
// launcher runs them: scanEarlyOptions, scanLauncherOptions, then
// interpretCommandLine over a record that knows some VMs. The paths derived
// from argv[0] are checked on the way.
// Input: one flags byte, then the arguments separated by NUL bytes, argv[0]
// first.
#include "config_model.h"
#include "harness.h"

#include "command_line.h"
#include "directives.h"
#include "file_types.h"
#include "launcher.h"
#include "messages.h"
#include "process_flags.h"

#include <cstdlib>
#include <cstring>

namespace {

// Bits of the first input byte; the other bits have no effect.
enum Flags {
    windowedFlag = 1,      // the windowed launcher, which knows -console and -redirect
    handleHelpFlag = 2,    // the configuration let the IDE handle -help
    presetVmFlag = 4,      // the configuration named the server VM
    noStartingDirFlag = 8, // no starting directory before the scans
};

const char* const startingDirectory = "C:\\Users\\tavi\\work";
const std::pair<const char*, const char*> knownVms[] = {
    {"fvm", "fvm"},        {"server", "server"}, {"client", "client"},
    {"hotspot", "server"}, {"classic", ""},      {"-minimal", "-minimal"},
};

// A resolved argument names an existing file when its text says so.
bool existsOnFakeDisk(const std::string& path) {
    return lowerCase(path).find("exists") != std::string::npos;
}

bool startsWithText(const std::string& t, const char* prefix) {
    return t.compare(0, strlen(prefix), prefix) == 0;
}

// What the scans should have done, filled by modelEarlyOptions, modelLauncherOptions and
// modelInterpret in this order. An option that one scan takes is emptied in args but keeps its
// place, and the next scan passes over it.
struct ModelScan {
    std::vector<std::string> args; // consumed entries become empty
    std::optional<std::string> startingDir;
    std::optional<std::string> configPath;
    std::vector<long> waits;
    std::vector<std::string> redirects;
    int consoles = 0;
    int messageBoxes = 0;
    bool noMessageBox = false;
    std::optional<int> ended;
};

void modelEarlyOptions(ModelScan& scan) {
    // The last -pid: wins and there is at most one wait, after the loop: -pid:12 -pid:34 waits for
    // 34 only. -1 stands for no wait, while text without digits gives 0 and does wait.
    long waitFor = -1;
    for (size_t i = 1; i < scan.args.size(); ++i) {
        std::string& arg = scan.args[i];
        if (startsWithText(arg, "-pid:")) {
            waitFor = strtol(arg.c_str() + 5, nullptr, 10);
            arg.clear();
        } else if (startsWithText(arg, "-startingcwd:")) {
            // 13 is the length of the prefix. Without a directory after it the option is still
            // taken out, but the directory known so far stays.
            if (arg.size() > 13)
                scan.startingDir = arg.substr(13);
            arg.clear();
        }
    }
    if (waitFor != -1)
        scan.waits.push_back(waitFor);
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string modelConfigPath(const ModelScan& scan, const std::string& operand) {
    // Three cases, tried in order, here with base C:\Users\tavi\work: d:/a.conf, or a path with
    // two leading slashes, only gets its slashes turned; /a.conf takes the drive and becomes
    // C:\a.conf; a.conf becomes C:\Users\tavi\work\a.conf. Without a base the last two both give
    // \a.conf.
    std::string copy = replacedChars(operand, '/', '\\');
    if ((copy.size() >= 2 && isLetter(copy[0]) && copy[1] == ':') || startsWithText(copy, "\\\\"))
        return copy;
    std::string base = scan.startingDir.value_or("");
    if (!copy.empty() && copy[0] == '\\')
        return base.substr(0, 2) + copy;
    return base + "\\" + copy;
}

void modelFatal(ModelScan& scan, int code) {
    // Only a -nomsgbox before the failing option suppresses the box. The message number doubles as
    // the exit code.
    if (!scan.noMessageBox)
        ++scan.messageBoxes;
    scan.ended = code;
}

void modelLauncherOptions(ModelScan& scan, bool windowed) {
    for (size_t i = 1; i < scan.args.size(); ++i) {
        const std::string arg = scan.args[i];
        // -redirect is an option only in the windowed launcher; elsewhere it stays for
        // modelInterpret. An option that lacks its operand is itself left in args.
        bool operand = arg == "-conf" || arg == "-configure" || (windowed && arg == "-redirect");
        if (operand && i + 1 >= scan.args.size())
            return modelFatal(scan, arg == "-redirect" ? msgRedirectOperand : msgConfOperand);
        if (windowed && arg == "-console")
            ++scan.consoles;
        else if (windowed && arg == "-redirect")
            scan.redirects.push_back(scan.args[i + 1]);
        else if (arg == "-nomsgbox")
            scan.noMessageBox = true;
        else if (operand)
            scan.configPath = modelConfigPath(scan, scan.args[i + 1]);
        else
            continue;
        scan.args[i].clear();
        // The operand is emptied and stepped over, so it is never read as an option: -conf
        // -nomsgbox names a file and leaves message boxes on. One that modelEarlyOptions emptied
        // counts as an empty operand.
        if (operand)
            scan.args[++i].clear();
    }
}

bool isKnownModelVm(const ModelConfig& model, const std::string& name) {
    for (const auto& alias : model.vmAliases)
        if (alias.first == name)
            return true;
    return false;
}

// The VM chosen so far decides, so order matters. With none set, -debug -server adds -XXdebug for
// fvm and then names server, while -server -debug adds -Xdebug and the -Xrunjdwp option.
void modelDebugging(ModelConfig& model) {
    modelApplyDirective(model, AddJavaLibFile, "..\\lib\\tavi-remote.jar");
    if (!model.vmName || model.vmName->empty()) {
        modelApplyDirective(model, SetJavaVM, "fvm");
        modelApplyDirective(model, AddVMOption, "-XXdebug");
    } else if (*model.vmName == "fvm") {
        modelApplyDirective(model, AddVMOption, "-XXdebug");
    } else {
        modelApplyDirective(model, AddVMOption, "-Xdebug");
        modelApplyDirective(model, AddVMOption,
                            "-Xrunjdwp:transport=dt_socket,server=y,address=4000");
    }
}

void modelApplicationArgument(ModelConfig& model, const std::string& arg,
                              const std::optional<std::string>& base) {
    std::string resolved = arg;
    bool rooted =
        !arg.empty() && (arg[0] == '/' || arg[0] == '\\' || (arg.size() >= 2 && arg[1] == ':'));
    if (arg[0] != '-' && base && !rooted)
        resolved = *base + "\\" + arg;
    // The joined path replaces the argument only when it exists: with the starting directory
    // above, exists.txt becomes C:\Users\tavi\work\exists.txt, while a.txt is passed on as typed.
    // Arguments with a leading '-' are neither joined nor counted as files.
    model.appArgs.push_back(existsOnFakeDisk(resolved) ? resolved : arg);
    if (arg[0] != '-')
        ++model.fileArgCount;
}

// The rules in the order interpretCommandLine's comment gives.
void modelInterpret(ModelConfig& model, ModelScan& scan, bool windowed) {
    // Clears only what the command line decides. vmName, vmOptions, handleHelp and the paths keep
    // what the configuration set.
    model.updateMode = model.newInstance = model.verbose = false;
    model.fileArgCount = 0;
    model.appArgs.clear();
    const std::vector<std::string>& args = scan.args;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg.empty())
            continue;
        // -J-Xmx1g adds -Xmx1g. As this goes through the directive,
        // -J-Dapplication.handle.help=true sets handleHelp and so changes how a later -help is
        // treated. The user directory option both stays a VM option and sets userHome.
        if (startsWithText(arg, "-J")) {
            modelApplyDirective(model, AddVMOption, arg.substr(2));
            const char* userDir = "-J-Dide.user.dir=";
            if (startsWithText(arg, userDir) && arg.size() > strlen(userDir))
                model.userHome = arg.substr(strlen(userDir));
            continue;
        }
        // Splits at the first '=', so --key=a=b gives key and a=b. Without an '=' the argument is
        // dropped. As this test comes before the VM names, --minimal never selects the VM called
        // -minimal.
        if (startsWithText(arg, "--")) {
            size_t equals = arg.find('=', 2);
            if (equals != std::string::npos)
                modelApplyNamedDirective(model, arg.substr(2, equals - 2), arg.substr(equals + 1));
            continue;
        }
        if (arg[0] == '-' && isKnownModelVm(model, arg.substr(1))) {
            // Stores the name as typed, not its target: -hotspot gives hotspot, not server.
            model.vmName = arg.substr(1);
            continue;
        }
        if (arg == "-update") {
            model.updateMode = true;
            continue;
        }
        if (arg == "-multi") {
            model.newInstance = true;
            continue;
        }
        if (arg == "-mainclass") {
            if (i + 1 >= args.size())
                return modelFatal(scan, msgMainClassOperand);
            // Takes the next argument whatever it is, even an option or one that an earlier scan
            // emptied.
            modelApplyDirective(model, SetMainClass, args[++i]);
            continue;
        }
        if (arg == "-debug" || arg == "-uidebug") {
            modelDebugging(model);
            model.newInstance = true;
            if (arg == "-debug")
                continue;
        } else if (arg == "-?" || arg == "-help" || arg == "/help" || arg == "/?") {
            // Unless the configuration hands help to the IDE, help ends the launcher with code 0;
            // otherwise each of the four spellings is passed on as -help.
            if (!model.handleHelp) {
                if (windowed && !scan.noMessageBox)
                    ++scan.messageBoxes;
                scan.ended = 0;
                return;
            }
            arg = "-help";
        } else if (arg == "-verbose") {
            if (!model.handleHelp) {
                model.verbose = true;
                continue;
            }
        } else if (arg == "-make" || arg == "-rebuild") {
            model.newInstance = true;
        }
        modelApplicationArgument(model, arg, scan.startingDir);
    }
}

std::vector<long> recordedWaits;
void recordWait(long processId, unsigned long timeoutMs) {
    CHECK(timeoutMs == 60000, "waits " + std::to_string(timeoutMs) + " ms");
    recordedWaits.push_back(processId);
}

// The launcher file names derived from argv[0], by the comments of
// launcher.h and file_types.h.
void checkExecutablePaths(const std::string& exePath) {
    std::string lower = lowerCase(exePath);
    size_t stem = exePath.size();
    // A windowed name loses its w too: C:\bin\taviw.exe and C:\bin\tavi.exe both give
    // C:\bin\tavi.conf. The minimum of 6 demands a character before w.exe.
    if (exePath.size() >= 6 && lower.compare(lower.size() - 5, 5, "w.exe") == 0) {
        stem = exePath.size() - 5;
    } else {
        size_t name = exePath.rfind('\\');
        size_t dot = exePath.rfind('.');
        // A dot counts only within the file name: C:\a.b\tavi has none there and becomes
        // C:\a.b\tavi.conf.
        if (dot != std::string::npos && (name == std::string::npos || dot > name))
            stem = dot;
    }
    char* conf = configPathForExecutable(exePath.c_str());
    CHECK(exePath.substr(0, stem) + ".conf" == conf,
          "configuration of [" + exePath + "] is [" + conf + "]");
    free(conf);

    std::string windowed = exePath;
    size_t n = exePath.size();
    // The last four characters are taken as the extension without a look at them: tavi.exe has n 8
    // and an i at index 3, so its first four characters plus w.exe give taviw.exe.
    if (n >= 5 && exePath[n - 5] != 'w' && exePath[n - 5] != 'W')
        windowed = exePath.substr(0, n - 4) + "w.exe";
    char* command = fileTypeOpenCommand(exePath.c_str());
    CHECK("\"" + windowed + "\" \"%1\"" == command,
          "open command of [" + exePath + "] is [" + command + "]");
    free(command);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // libFuzzer keeps an input out of its corpus when the result is -1.
    if (size < 2)
        return -1;
    resetProcessFlags();
    uint8_t flags = data[0];
    bool windowed = flags & windowedFlag;
    windowedLauncher = windowed;
    std::vector<std::string> args = splitAtNul(data + 1, size - 1);
    if (args.size() > 4096)
        return -1;
    checkExecutablePaths(args[0]);

    ArgumentVector argv(args);
    int argc = argv.count();

    // Must run before the scans, which empty the entries they take, since the saved list is
    // compared with the arguments as given. Empty arguments are left out of that list.
    saveArgs(argc, argv.data());
    std::vector<std::string> saved;
    for (char** entry = savedArgs; *entry; ++entry)
        saved.push_back(*entry);
    std::vector<std::string> nonEmpty;
    for (const std::string& arg : args)
        if (!arg.empty())
            nonEmpty.push_back(arg);
    CHECK(saved == nonEmpty, "saved " + shown(saved) + ", want " + shown(nonEmpty));
    freeSavedArgs();
    CHECK(savedArgs == nullptr, "saved arguments still there");

    LauncherState state;
    ModelScan scan;
    scan.args = args;
    if (!(flags & noStartingDirFlag)) {
        state.startingDir = strdup(startingDirectory);
        scan.startingDir = startingDirectory;
    }
    LaunchConfig config;
    ModelConfig model;
    for (const auto& vm : knownVms) {
        addVmAlias(config, vm.first, vm.second);
        model.vmAliases.emplace_back(vm.first, vm.second);
    }
    if (flags & handleHelpFlag) {
        applyDirective(config, AddVMOption, "-Dapplication.handle.help=true");
        model.handleHelp = true;
    }
    if (flags & presetVmFlag) {
        applyDirective(config, SetJavaVM, "server");
        model.vmName = "server";
    }
    fakePathExists = existsOnFakeDisk;
    recordedWaits.clear();
    processWaiter = recordWait;

    // An end leaves this block by ProcessEnded, with state and config as far as they got.
    // endedProcessReclaiming would not do: both keep blocks that are freed below, which would then
    // be freed twice.
    std::optional<int> ended = endedProcess([&] {
        scanEarlyOptions(state, argc, argv.data());
        scanLauncherOptions(state, argc, argv.data());
        interpretCommandLine(config, argc, argv.data(), state.startingDir);
    });
    modelEarlyOptions(scan);
    modelLauncherOptions(scan, windowed);
    if (!scan.ended)
        modelInterpret(model, scan, windowed);

    // No end and an end with code 0 are different results, so help cannot pass for a normal run.
    CHECK(ended == scan.ended, "ended " + (ended ? std::to_string(*ended) : "no") + ", want " +
                                   (scan.ended ? std::to_string(*scan.ended) : "no"));
    CHECK(recordedWaits == scan.waits, "process waits differ");
    CHECK(textOf(state.startingDir) == scan.startingDir, "starting directory " +
                                                             shown(textOf(state.startingDir)) +
                                                             ", want " + shown(scan.startingDir));
    CHECK(textOf(state.configPath) == scan.configPath,
          "configuration " + shown(textOf(state.configPath)) + ", want " + shown(scan.configPath));
    CHECK(hostCalls.redirects == scan.redirects, "redirects " + shown(hostCalls.redirects));
    CHECK(hostCalls.consolesAllocated == scan.consoles, "consoles allocated");
    CHECK(noMessageBox == scan.noMessageBox, "-nomsgbox not applied as expected");
    CHECK(hostCalls.messageBoxes == scan.messageBoxes,
          "message boxes " + std::to_string(hostCalls.messageBoxes) + ", want " +
              std::to_string(scan.messageBoxes));
    // Options taken by the two scans must be empty and the rest unchanged; interpretCommandLine
    // may not alter an entry, as modelInterpret leaves scan.args alone.
    for (int i = 0; i < argc; ++i)
        CHECK(argv[i] && scan.args[i] == argv[i], "argument " + std::to_string(i) + " left as [" +
                                                      (argv[i] ? argv[i] : "<none>") + "], want [" +
                                                      scan.args[i] + "]");
    // After an end the record may be half filled, so it is not compared.
    if (!ended)
        expectSameConfig(model, config, "after the command line");

    releaseLaunchConfig(config);
    free(state.startingDir);
    free(state.configPath);
    fakePathExists = nullptr;
    return 0;
}
