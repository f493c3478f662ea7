#include "vm_catalogue.h"

#include "architecture.h"
#include "directives.h"
#include "java_home.h"
#include "java_layout.h"
#include "messages.h"
#include "text.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

size_t blankRun(const char* t) {
    return strspn(t, " \t");
}
size_t wordLength(const char* t) {
    return strcspn(t, " \t");
}

bool readJvmCfg(LaunchConfig& config, const char* path, bool ignoreEntries) {
    bool read = forEachLine(path, [&](const char* line, LineNumber number) {
        parseJvmCfgLine(config, line, ignoreEntries, path, number);
    });
    if (read && config.verbose)
        printf("jvm.cfg read from %s\n", path);
    return read;
}

// "-verbose" as the command line takes it: a whole argument, not the
// operand of "-mainclass", and not once the configuration or an earlier
// argument hands help and its options to the program.
bool verboseRequested(const LaunchConfig& config, int argc, char** argv) {
    const char* handleHelp = "-Dapplication.handle.help=true";
    bool handled = config.handleHelp;
    for (int i = 1; i < argc && !handled; ++i) {
        const char* arg = argv[i];
        if (!arg)
            continue;
        if (strcmp(arg, "-mainclass") == 0)
            ++i;
        else if (strcmp(arg, "-verbose") == 0)
            return true;
        else if ((startsWith(arg, "-J") && strcmp(arg + 2, handleHelp) == 0) ||
                 (startsWithIgnoreCase(arg, "--addvmoption=") && strcmp(arg + 14, handleHelp) == 0))
            handled = true;
    }
    return false;
}

// The architecture's own jvm.cfg first where the layout has one, then the
// plain one, which the warning names when neither opens.
void readVmCatalogue(LaunchConfig& config) {
    const JavaLayout& layout = javaLayoutOf(config);
    char* plainCfg = concatStrings(config.javaHome, layout.jvmCfgDirectory, "jvm.cfg");
    bool read = false;
    if (layout.jvmCfgByArchitecture) {
        char* archCfg = concatStrings(config.javaHome, layout.jvmCfgDirectory,
                                      launcherArchitecture.jvmCfgDirectory, "\\jvm.cfg");
        read =
            readJvmCfg(config, archCfg, layout.ignoreEntries || launcherArchitecture.jvmCfgIgnores);
        free(archCfg);
    }
    if (!read && !readJvmCfg(config, plainCfg, layout.ignoreEntries))
        fprintf(stderr, "WARNING: Could not find jvm.cfg! in '%s'\n", plainCfg);
    free(plainCfg);
}

// Later SDKs have no tools.jar or dt.jar; the J2SE layout names them all the
// same, as it always did.
void addSdkArchives(LaunchConfig& config) {
    bool whenMissing = javaLayoutOf(config).archivesWhenMissing;
    const char* archives[] = {"\\lib\\tools.jar", "\\lib\\dt.jar"};
    for (const char* archive : archives) {
        char* path = concatStrings(config.javaHome, archive);
        if (whenMissing || pathExists(path))
            applyDirective(config, AddJavaLibFile, path);
        free(path);
    }
}

// The pairs in table order, as (name, target).
template <typename Visit> void forEachPair(const LaunchConfig& config, Visit visit) {
    const VmAliasTable& table = config.vmAliases;
    for (int32_t i = 0; i + 1 < table.slotCount && table.slots[i]; i += 2)
        if (!visit(table.slots[i], table.slots[i + 1]))
            return;
}

void writeChosenVm(const LaunchConfig& config, const char* vm) {
    if (config.verbose)
        printf("VM chosen: %s\n", vm);
}

} // namespace

// jvm.cfg lines, after trimming blanks, tabs, CR and LF:
//   '-' name                      the whole line is name and target
//   '-' name kind [operand...]    kind one of known, aliased_to, warn, error
//                                 (and ignore, with ignoreEntries) in any case
// Lines not beginning with '-' are ignored.
void parseJvmCfgLine(LaunchConfig& config, const char* line, bool ignoreEntries, const char* path,
                     LineNumber lineNumber) {
    char* copy = trimCharacters(line, lineBlanks);
    if (copy[0] != '-') {
        free(copy);
        return;
    }
    size_t nameEnd = wordLength(copy);
    if (copy[nameEnd] == '\0') {
        addVmAlias(config, copy, copy);
        free(copy);
        return;
    }
    char* name = copy + 1;
    copy[nameEnd] = '\0';
    char* kind = copy + nameEnd + 1;
    kind += blankRun(kind);
    size_t kindEnd = wordLength(kind);
    char* operand = kind + kindEnd;
    if (*operand) {
        *operand++ = '\0';
        operand += blankRun(operand);
    }
    if (equalsIgnoreCase(kind, "known")) {
        addVmAlias(config, name, name);
    } else if (equalsIgnoreCase(kind, "aliased_to")) {
        const char* target = *operand ? operand + (operand[0] == '-' ? 1 : 0) : name;
        addVmAlias(config, name, target);
    } else if (equalsIgnoreCase(kind, "error")) {
        addVmAlias(config, name, "");
    } else if (equalsIgnoreCase(kind, "warn")) {
        addVmAlias(config, name, "fvm");
    } else if (ignoreEntries && equalsIgnoreCase(kind, "ignore")) {
        // A VM the runtime no longer has; it joins no table.
    } else if (path) {
        char number[24];
        snprintf(number, sizeof number, "%" PRIu64, lineNumber);
        fatalError(msgJvmCfgEntry, line, {MessageDetail{detailJvmCfgLine, path, number}});
    } else {
        fatalError(msgJvmCfgEntry, line);
    }
    free(copy);
}

void loadVmCatalogue(LaunchConfig& config, int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        if (startsWithIgnoreCase(argv[i], "--setjavahome=")) {
            applyDirective(config, SetJavaHome, argv[i] + 14);
            config.javaHomeSource = "--SetJavaHome=";
        }
    }
    // The command line is read once the Java home is settled, and sets the
    // flag again then; its Java home lines need it now.
    config.verbose = verboseRequested(config, argc, argv);
    resolveJavaHome(config);
    readVmCatalogue(config);
    addSdkArchives(config);
}

char* vmLibraryPath(LaunchConfig& config, const char* target) {
    char* path =
        concatStrings(config.javaHome, javaLayoutOf(config).vmDirectories, target, "\\jvm.dll");
    if (pathExists(path))
        return path;
    free(path);
    return nullptr;
}

// The VM asked for, else the first listed VM that is present. A VM marked
// "error" is never replaced by another.
char* chooseVmLibrary(LaunchConfig& config) {
    if (isNullOrEmpty(config.vmName))
        assignString(&config.vmName, concatStrings("fvm"));
    char* chosen = nullptr;
    bool unsupported = false;
    forEachPair(config, [&](const char* name, const char* target) {
        if (strcmp(name, config.vmName) != 0)
            return true;
        if (target[0] == '\0') {
            unsupported = true;
            return false;
        }
        chosen = vmLibraryPath(config, target);
        return chosen == nullptr;
    });
    if (unsupported) {
        fprintf(stderr, "ERROR: %s VM is not supported.\n", config.vmName);
        return nullptr;
    }
    if (chosen) {
        writeChosenVm(config, config.vmName);
        return chosen;
    }

    fprintf(stderr, "WARNING: Cannot find default VM \"%s\" at %s\n", config.vmName,
            config.javaHome);
    forEachPair(config, [&](const char*, const char* target) {
        chosen = vmLibraryPath(config, target);
        if (chosen) {
            fprintf(stderr, "         using %s instead.\n", target);
            writeChosenVm(config, target);
        }
        return chosen == nullptr;
    });
    if (!chosen)
        fprintf(stderr, "ERROR: Cannot find VM at: %s\nAborting!\n", config.javaHome);
    return chosen;
}

void writeJavaLayoutLine(LaunchConfig& config) {
    const char* name = javaLayoutOf(config).name;
    if (config.verbose && name)
        printf("Java home layout is %s\n", name);
}
