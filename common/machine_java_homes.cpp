/*
 * Gathers the Java homes named by JAVA_HOME, the JDK installers' registry keys and PATH into one
 * list, and decides for each whether a launcher of a given machine type could load its VM.
 * findMachineJavaHomes walks the sources in that order, and each find goes through addJudged,
 * which drops repeats and stores javaHomeRejection's verdict beside the home. Rejected homes stay
 * in the list with their reason, and bestJavaHomeCandidate passes over them. The order carries
 * meaning: a home found twice keeps its first source and version. The list owns copies of its
 * strings until freeJavaHomeCandidates releases them.
 */
#include "machine_java_homes.h"

#include "allocation.h"
#include "architecture.h"
#include "environment.h"
#include "java_layout.h"
#include "launch_config.h"
#include "pe_header.h"
#include "registry.h"
#include "text.h"
#include "text_buffer.h"

#include <cstdlib>
#include <cstring>

namespace {

// Where the JDK installers record their homes, below HKEY_LOCAL_MACHINE, or
// below HKEY_CURRENT_USER for an installation for one user: <key>\<version>
// <below> holds the home in the value named. The JavaSoft keys
// name their current version in CurrentVersion.
struct InstallerKey {
    const char* key;
    // Empty when the version's key itself holds the value; otherwise it begins with a backslash,
    // because it is appended straight to the version.
    const char* below;
    const char* value;
    bool currentVersion;
};

// The order matters for ties: of equal versions bestJavaHomeCandidate keeps the one listed first.
const InstallerKey installerKeys[] = {
    {"SOFTWARE\\JavaSoft\\JDK", "", "JavaHome", true},
    {"SOFTWARE\\JavaSoft\\Java Development Kit", "", "JavaHome", true},
    {"SOFTWARE\\Eclipse Adoptium\\JDK", "\\hotspot\\MSI", "Path", false},
    {"SOFTWARE\\AdoptOpenJDK\\JDK", "\\hotspot\\MSI", "Path", false},
    {"SOFTWARE\\Microsoft\\JDK", "\\hotspot\\MSI", "Path", false},
    {"SOFTWARE\\Azul Systems\\Zulu", "", "InstallationPath", false},
};

// The home as compared with the others: without its trailing separators.
bool sameHome(const char* a, const char* b) {
    // Works on copies with one kind of separator and ignores case, so C:/Java/jdk/ and c:\java\jdk
    // count as the same home.
    char* left = stripTrailingChar(copyReplacingChar(a, '/', '\\'), '\\');
    char* right = stripTrailingChar(copyReplacingChar(b, '/', '\\'), '\\');
    bool same = equalsIgnoreCase(left, right);
    free(left);
    free(right);
    return same;
}

bool listed(const JavaHomeCandidates& list, const char* home) {
    for (int32_t i = 0; i < list.count; ++i)
        if (sameHome(list.items[i].home, home))
            return true;
    return false;
}

// A null or empty home is ignored, so callers may pass on a registry value that was not there. A
// repeat is dropped whole, along with its source and version.
void addJudged(JavaHomeCandidates& list, const char* home, const char* source, const char* version,
               uint16_t launcher) {
    if (isNullOrEmpty(home) || listed(list, home))
        return;
    JavaHomeCandidate& candidate = addJavaHomeCandidate(list, home, source, version);
    // The reference points into the list's array and holds until the next append; judging the home
    // does not touch the list.
    candidate.rejection = javaHomeRejection(home, launcher);
}

// The VM names that jvm.cfg lists as KNOWN, each in its own directory; the
// other kinds only point at those or at none.
bool forEachKnownVm(const char* jvmCfg, const std::function<void(const char*)>& visit) {
    // For the line "-server KNOWN" visit gets "server"; lines that do not start with '-' are
    // skipped. The name lies in a copy freed after the visit, so visit must copy what it keeps.
    // False when the file could not be read.
    return forEachLine(jvmCfg, [&](const char* line, LineNumber) {
        char* trimmed = trimCharacters(line, lineBlanks);
        if (trimmed[0] == '-') {
            char* name = trimmed + 1;
            size_t nameEnd = strcspn(name, " \t");
            char* kind = name + nameEnd;
            kind += strspn(kind, " \t");
            kind[strcspn(kind, " \t")] = '\0';
            // Cut last: the search for the kind starts at this blank and would stop at once on a
            // terminator.
            name[nameEnd] = '\0';
            if (*name && equalsIgnoreCase(kind, "known"))
                visit(name);
        }
        free(trimmed);
    });
}

// jvm.cfg as the catalogue reads it: in the J2SE layout the architecture's
// own first.
char* jvmCfgOf(const char* home, const JavaLayout& layout, uint16_t launcher) {
    // A machine type other than x64 looks in i386. If that file is absent, the plain jvm.cfg in
    // the same directory is tried. The caller frees the path.
    if (layout.jvmCfgByArchitecture) {
        const char* archDirectory = launcher == machineAmd64 ? "amd64" : "i386";
        char* archCfg = concatStrings(home, layout.jvmCfgDirectory, archDirectory, "\\jvm.cfg");
        if (pathExists(archCfg))
            return archCfg;
        free(archCfg);
    }
    char* plain = concatStrings(home, layout.jvmCfgDirectory, "jvm.cfg");
    if (pathExists(plain))
        return plain;
    free(plain);
    return nullptr;
}

char* vmLibraryOf(const char* home, const JavaLayout& layout, const char* jvmCfg) {
    char* library = nullptr;
    // The first listed VM whose jvm.dll exists wins, in the order of jvm.cfg. The walk cannot be
    // stopped early, so later names are merely passed over. Null when no listed VM has its
    // library; the caller frees the path.
    forEachKnownVm(jvmCfg, [&](const char* vm) {
        if (library)
            return;
        char* path = concatStrings(home, layout.vmDirectories, vm, "\\jvm.dll");
        if (pathExists(path))
            library = path;
        else
            free(path);
    });
    return library;
}

char* otherArchitecture(const char* library, uint16_t machine) {
    const char* kind = machine == machineI386      ? " is a 32-bit (x86) library"
                       : machine == machineAmd64   ? " is a 64-bit (x64) library"
                       : machine == machineUnknown ? " is no Windows library"
                                                   : " is a library for another machine";
    return concatStrings("the other architecture: ", library, kind);
}

// A number of a version, from its digits; a longer run than fits is as big
// as the largest.
uint64_t versionNumber(const char*& t) {
    uint64_t n = 0;
    // The bound leaves room for one more digit, so n * 10 + 9 cannot overflow; once at the largest
    // value, n stays there for the remaining digits.
    for (; *t >= '0' && *t <= '9'; ++t)
        n = n > (UINT64_MAX - 9) / 10 ? UINT64_MAX : n * 10 + uint64_t(*t - '0');
    return n;
}

// The next number of a version, skipping what is no digit; false at its end.
bool nextVersionNumber(const char*& t, uint64_t& n) {
    // Advances t past the number it reads, so repeated calls walk "8.0_301" as 8, 0, 301. At the
    // end n is left untouched, and further calls return false again.
    while (*t && !(*t >= '0' && *t <= '9'))
        ++t;
    if (!*t)
        return false;
    n = versionNumber(t);
    return true;
}

// Java 8 and older call themselves 1.<feature>.
const char* featureVersion(const char* version) {
    const char* t = version;
    while (*t && !(*t >= '0' && *t <= '9'))
        ++t;
    // "1.8.0_301" is read from "8.0_301", so it compares as older than "11.0.2". The digit after
    // the dot is required, and "11.0.2" keeps its start because its second character is no dot.
    if (t[0] == '1' && t[1] == '.' && t[2] >= '0' && t[2] <= '9')
        return t + 2;
    return t;
}

// Takes the first PATH entry that holds a java.exe and stops there, even if that home is then
// rejected or already listed.
void addPathJavaHome(JavaHomeCandidates& list, uint16_t launcher) {
    char* path = environmentValue("PATH");
    if (!path)
        return;
    char* entry = path;
    for (;;) {
        size_t length = strcspn(entry, ";");
        char* quoted = copyPrefix(entry, length);
        // An entry may be written in quotes, which are not part of the directory's name.
        char* directory = trimCharacters(quoted, "\" ");
        free(quoted);
        char* javaExe =
            concatStrings(directory, endsWithChar(directory, '\\') ? "" : "\\", "java.exe");
        // An empty entry would otherwise test \java.exe in the root of the current drive.
        bool found = !isNullOrEmpty(directory) && pathExists(javaExe);
        if (found) {
            // java.exe lies in <home>\bin, or in <home>\jre\bin in the J2SE layout.
            stripTrailingChar(directory, '\\');
            // Cuts the last component with its separator: C:\jdk\bin has its file name at 7 and is
            // cut at 6, leaving C:\jdk. A name without a separator becomes empty, which addJudged
            // ignores.
            directory[fileNameStart(directory) > 0 ? fileNameStart(directory) - 1 : 0] = '\0';
            size_t homeLength = strlen(directory);
            // The four characters of \jre go too, so C:\jdk\jre\bin leads to C:\jdk, the home
            // whose layout is judged.
            if (endsWithIgnoreCase(directory, "\\jre"))
                directory[homeLength - 4] = '\0';
            char* version = releaseFileVersion(directory);
            addJudged(list, directory, "PATH", version, launcher);
            free(version);
        }
        free(javaExe);
        free(directory);
        if (found || entry[length] == '\0')
            break;
        entry += length + 1;
    }
    free(path);
}

void addInstallerJavaHome(JavaHomeCandidates& list, RegistryHive hive,
                          const InstallerKey& installer, const char* version, uint16_t launcher) {
    // The version is the name of a subkey, and the full key, prefixed with its hive, becomes the
    // candidate's source.
    char* key = concatStrings(installer.key, "\\", version, installer.below);
    char* home = installerRegistryString(hive, key, installer.value);
    char* source = concatStrings(hive == userHive ? "HKCU\\" : "HKLM\\", key);
    addJudged(list, home, source, version, launcher);
    free(source);
    free(home);
    free(key);
}

// The version named current goes in first, so it comes ahead of its siblings when versions are
// equal or two keys name the same home. Where the installer names none, the subkeys are taken in
// the order they are enumerated.
void addInstallerJavaHomes(JavaHomeCandidates& list, RegistryHive hive, uint16_t launcher) {
    for (const InstallerKey& installer : installerKeys) {
        char* current = installer.currentVersion
                            ? installerRegistryString(hive, installer.key, "CurrentVersion")
                            : nullptr;
        if (!isNullOrEmpty(current))
            addInstallerJavaHome(list, hive, installer, current, launcher);
        forEachInstallerSubkey(hive, installer.key, [&](const char* version) {
            if (!current || !equalsIgnoreCase(version, current))
                addInstallerJavaHome(list, hive, installer, version, launcher);
        });
        free(current);
    }
}

} // namespace

JavaHomeCandidate& addJavaHomeCandidate(JavaHomeCandidates& list, const char* home,
                                        const char* source, const char* version) {
    // The array may move here, which invalidates references from earlier calls.
    list.items = static_cast<JavaHomeCandidate*>(
        reallocateMemory(list.items, sizeof(JavaHomeCandidate) * size_t(list.count + 1)));
    JavaHomeCandidate& candidate = list.items[list.count++];
    candidate.home = concatStrings(home);
    candidate.source = concatStrings(source);
    candidate.version = concatStrings(version);
    candidate.rejection = nullptr;
    return candidate;
}

void freeJavaHomeCandidates(JavaHomeCandidates& list) {
    for (int32_t i = 0; i < list.count; ++i) {
        free(list.items[i].home);
        free(list.items[i].source);
        free(list.items[i].version);
        free(list.items[i].rejection);
    }
    free(list.items);
    // Leaves an empty list, which can be filled or freed again.
    list.items = nullptr;
    list.count = 0;
}

char* javaHomeLayoutRejection(const char* home) {
    if (javaHomeLayout(home))
        return nullptr;
    char* javaExe = concatStrings(home, "\\bin\\java.exe");
    bool later = !isNullOrEmpty(home) && pathExists(javaExe);
    free(javaExe);
    return concatStrings(later ? "bin\\java.exe but no lib\\jvm.cfg"
                               : "no jre\\bin\\java.exe and no bin\\java.exe");
}

// The checks run from layout to jvm.cfg to library to machine type, each relying on the one
// before, and the first failure gives the reason. Null means the home counts.
char* javaHomeRejection(const char* home, uint16_t launcher) {
    char* rejection = javaHomeLayoutRejection(home);
    if (rejection)
        return rejection;
    // Not null here: javaHomeLayoutRejection gives a reason whenever there is no layout.
    const JavaLayout& layout = *javaHomeLayout(home);
    char* jvmCfg = jvmCfgOf(home, layout, launcher);
    if (!jvmCfg)
        return concatStrings("no jvm.cfg");
    char* library = vmLibraryOf(home, layout, jvmCfg);
    free(jvmCfg);
    if (!library)
        return concatStrings("no VM library: no jvm.dll for the VMs its jvm.cfg lists");
    uint16_t machine = peMachineType(library);
    if (machine != launcher)
        rejection = otherArchitecture(library, machine);
    free(library);
    return rejection;
}

int compareJavaVersions(const char* a, const char* b) {
    if (isNullOrEmpty(a) || isNullOrEmpty(b))
        return isNullOrEmpty(a) ? (isNullOrEmpty(b) ? 0 : -1) : 1;
    const char* left = featureVersion(a);
    const char* right = featureVersion(b);
    // A version that has run out counts as zeros: "17" equals "17.0" but is older than "17.0.1",
    // where the third pair is 0 against 1.
    for (;;) {
        uint64_t l = 0;
        uint64_t r = 0;
        bool moreLeft = nextVersionNumber(left, l);
        bool moreRight = nextVersionNumber(right, r);
        if (!moreLeft && !moreRight)
            return 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
}

int32_t bestJavaHomeCandidate(const JavaHomeCandidates& list) {
    int32_t best = -1;
    for (int32_t i = 0; i < list.count; ++i) {
        const JavaHomeCandidate& candidate = list.items[i];
        if (candidate.rejection)
            continue;
        // Returns at once, whatever the versions: an accepted JAVA_HOME with 11 beats an installed
        // 17. A rejected one was skipped above and leaves the choice to the versions.
        if (strcmp(candidate.source, "JAVA_HOME") == 0)
            return i;
        if (best < 0 || compareJavaVersions(candidate.version, list.items[best].version) > 0)
            best = i;
    }
    return best;
}

// JAVA_HOME must go first: if an installer's key listed the same home before it, the candidate
// would carry that key as its source and lose its precedence in bestJavaHomeCandidate.
void findMachineJavaHomes(JavaHomeCandidates& list, uint16_t launcher) {
    char* javaHome = environmentValue("JAVA_HOME");
    if (javaHome) {
        // Users write it with a trailing separator too.
        stripTrailingChar(javaHome, '\\');
        char* version = releaseFileVersion(javaHome);
        addJudged(list, javaHome, "JAVA_HOME", version, launcher);
        free(version);
        free(javaHome);
    }
    addInstallerJavaHomes(list, machineHive, launcher);
    addInstallerJavaHomes(list, userHive, launcher);
    addPathJavaHome(list, launcher);
}

// release holds lines KEY="value"; JDK 9 and later name their version there.
char* releaseFileVersion(const char* home) {
    char* version = nullptr;
    char* release = concatStrings(home, "\\release");
    // The first JAVA_VERSION line counts; 13 is the length of "JAVA_VERSION=", so
    // JAVA_VERSION="17.0.2" gives 17.0.2. A release file that cannot be read ends up as the empty
    // version, which compares as older than a known one.
    forEachLine(release, [&](const char* line, LineNumber) {
        if (!version && startsWith(line, "JAVA_VERSION="))
            version = trimCharacters(line + 13, "\" \r\n\t");
    });
    free(release);
    return version ? version : concatStrings("");
}
