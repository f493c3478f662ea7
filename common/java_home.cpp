#include "java_home.h"

#include "ansi_text.h"
#include "architecture.h"
#include "directives.h"
#include "machine_java_homes.h"
#include "process_end.h"
#include "process_flags.h"
#include "text.h"
#include "text_buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const ideConfigName = "tavi.conf";

bool ideJavaHomeSearched = false;
char* ideJavaHome = nullptr;

bool endsWithIdeConfigName(const char* path) {
    return endsWithIgnoreCase(path, ideConfigName);
}

// The value of a line "SetJavaHome <value>" (keyword in any case), or none.
char* javaHomeLineValue(const char* line) {
    char* trimmed = trimCharacters(line, lineBlanks);
    char* value = nullptr;
    if (startsWithIgnoreCase(trimmed, "setjavahome")) {
        // 11 is the length of "setjavahome".
        const char* rest = trimmed + 11;
        rest += strspn(rest, " \t");
        if (*rest)
            value = concatStrings(rest);
    }
    free(trimmed);
    return value;
}

// The Java homes a launch tried, in order: on standard output with -verbose,
// and gathered for the line of an unattended run that finds none.
struct JavaHomeTrail {
    bool verbose;
    TextBuffer tried; // "<home> (<source>: <verdict>)", joined by "; "
};

void noteJavaHome(JavaHomeTrail& trail, const char* home, const char* source, const char* verdict,
                  const char* reason) {
    if (trail.verbose)
        printf("Java home candidate %s from %s: %s%s\n", home, source, verdict, reason);
    if (trail.tried.length > 0)
        appendText(trail.tried, "; ");
    char* entry = concatStrings(home, " (", source, ": ", verdict);
    appendText(trail.tried, entry);
    appendText(trail.tried, reason);
    appendText(trail.tried, ")");
    free(entry);
}

// The layout alone decides, as it always did: a home of the other
// architecture is told by message 3 when its VM is loaded. A home used ends
// the trail, which then needs no entry for it.
bool tryJavaHome(JavaHomeTrail& trail, const char* home, const char* source) {
    if (javaHomeValid(home)) {
        if (trail.verbose)
            printf("Java home candidate %s from %s: used\n", home, source);
        return true;
    }
    char* rejection = javaHomeLayoutRejection(home);
    noteJavaHome(trail, home, source, "passed over, ", rejection);
    free(rejection);
    return false;
}

// The machine's best Java home goes into the prompt's edit box; the user's
// OK makes it the launch's.
void offerMachineJavaHome(JavaHomeTrail& trail) {
    JavaHomeCandidates machine;
    findMachineJavaHomes(machine, launcherArchitecture.machine);
    int32_t best = bestJavaHomeCandidate(machine);
    bool skipped = unattendedRun();
    for (int32_t i = 0; i < machine.count; ++i) {
        const JavaHomeCandidate& candidate = machine.items[i];
        if (candidate.rejection)
            noteJavaHome(trail, candidate.home, candidate.source, "passed over, ",
                         candidate.rejection);
        else if (i != best)
            noteJavaHome(trail, candidate.home, candidate.source, "passed over for ",
                         machine.items[best].home);
        else
            noteJavaHome(trail, candidate.home, candidate.source,
                         skipped ? "valid, offered only by the prompt, which is skipped"
                                 : "offered in the prompt",
                         "");
    }
    if (best >= 0)
        suggestJavaHome(machine.items[best].home);
    freeJavaHomeCandidates(machine);
}

} // namespace

void resolveJavaHome(LaunchConfig& config) {
    JavaHomeTrail trail{config.verbose, TextBuffer()};
    const char* configured = config.javaHomeSource
                                 ? config.javaHomeSource
                                 : (config.configPath ? config.configPath : "configuration");
    if (tryJavaHome(trail, config.javaHome, configured)) {
        freeText(trail.tried);
        return;
    }

    char* stored = readRegistryJavaHome();
    if (stored && tryJavaHome(trail, stored, "the registry value JDKLocation")) {
        applyDirective(config, SetJavaHome, stored);
        free(stored);
        freeText(trail.tried);
        return;
    }
    free(stored);

    char* candidate = concatStrings(findIdeJavaHome(config));
    const char* source = config.ideConfigPath;
    bool looked = false;
    for (;;) {
        if (isNullOrEmpty(candidate)) {
            if (!looked) {
                looked = true;
                offerMachineJavaHome(trail);
            }
            if (unattendedRun()) {
                fprintf(stderr,
                        "ERROR: No usable Java home, and TAVI_NOMSGBOX=1 skips the prompt. "
                        "Tried: %s. Set SetJavaHome in %s, or give --SetJavaHome=<directory>.\n",
                        trail.tried.text ? trail.tried.text : "",
                        config.configPath ? config.configPath : "the configuration");
                endProcess(1);
            }
            assignString(&candidate, concatStrings(promptForJavaHome()));
            if (isNullOrEmpty(candidate))
                endProcess(1);
            source = "the prompt";
        }
        if (tryJavaHome(trail, candidate, source))
            break;
        assignString(&candidate, nullptr);
    }
    freeText(trail.tried);
    if (!saveJavaHome(config, candidate))
        writeRegistryJavaHome(candidate);
    applyDirective(config, SetJavaHome, candidate);
    free(candidate);
}

// False also when only the second file fails; the first then already holds the new home, and
// resolveJavaHome writes the registry too.
bool saveJavaHome(LaunchConfig& config, const char* javaHome) {
    if (!rewriteJavaHome(javaHome, config.configPath))
        return false;
    if (config.ideConfigPath)
        return rewriteJavaHome(javaHome, config.ideConfigPath);
    return true;
}

// The compiler launcher reads a file of its own; the IDE's tavi.conf beside it
// may know the Java home already.
const char* findIdeJavaHome(LaunchConfig& config) {
    if (ideJavaHomeSearched)
        return ideJavaHome;
    // Set before the search, so that a fruitless one is not repeated either. The path stored below
    // also tells saveJavaHome to update that file.
    ideJavaHomeSearched = true;
    if (!config.ideConfigPath && config.configPath && !endsWithIdeConfigName(config.configPath)) {
        char* directory = copyPrefix(config.configPath, fileNameStart(config.configPath));
        config.ideConfigPath = concatStrings(directory, ideConfigName);
        free(directory);
    }
    if (!config.ideConfigPath)
        return nullptr;
    forEachLine(config.ideConfigPath, [&](const char* line, LineNumber) {
        // The first line with a value wins.
        if (!ideJavaHome)
            ideJavaHome = javaHomeLineValue(line);
    });
    return ideJavaHome;
}

// A path that the user picked ends in the SDK's or the runtime's java.exe;
// the SDK is the directory above.
void cutJavaExeSuffix(char* entry) {
    const char* suffixes[] = {"\\jre\\bin\\java.exe", "\\bin\\java.exe"};
    size_t length = strlen(entry);
    for (const char* suffix : suffixes) {
        char* found = strstr(entry, suffix);
        if (found && size_t(found - entry) + strlen(suffix) == length &&
            isCharacterStart(entry, size_t(found - entry))) {
            *found = '\0';
            return;
        }
    }
}
