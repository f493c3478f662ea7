#include "directives.h"

#include "environment.h"
#include "file_system.h"
#include "messages.h"
#include "text.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const DirectiveName directiveTable[12] = {
    {"addjavalibfile", AddJavaLibFile},
    {"addjavalibpath", AddJavaLibPath},
    {"addvmoption", AddVMOption},
    {"addnativecodepath", AddNativeCodePath},
    {"setjavahome", SetJavaHome},
    {"setjavavm", SetJavaVM},
    {"setmainclass", SetMainClass},
    {"setuserhomevariable", SetUserHomeVariable},
    {"registerenvvar", RegisterEnvVar},
    {"setupdatemainclass", SetUpdateMainClass},
    {"setupdateclasspath", SetUpdateClassPath},
    {"setbuiltroot", SetBuiltRoot},
};

const char* const noShellIntegrationOption = "-Dno.shell.integration=true";

namespace {

const char* const defaultMainClass = "ferrant/ideimpl/IdeMain";

char* withBackslashes(const char* value) {
    return copyReplacingChar(value, '/', '\\');
}

// A directory text ending in exactly the '\' it had, or one more.
char* withTrailingBackslash(const char* directory) {
    return concatStrings(directory, endsWithChar(directory, '\\') ? nullptr : "\\");
}

void addVmOption(LaunchConfig& config, const char* value) {
    // Two exact values are flags for the launcher, not options for the VM.
    if (strcmp(value, "-Dapplication.handle.help=true") == 0)
        config.handleHelp = true;
    else if (strcmp(value, noShellIntegrationOption) == 0)
        config.noShellIntegration = true;
    else
        append(config.vmOptions, concatStrings(value));
}

// After a ';' unless the list already ends in one.
void appendListed(TextBuffer& list, const char* directory, const char* name) {
    if (list.length == 0 || list.text[list.length - 1] != ';')
        appendBytes(list, ";", 1);
    appendText(list, directory);
    appendText(list, name);
}

void addArchives(LaunchConfig& config, const char* value) {
    char* directory = withBackslashes(value);
    char* archives = listArchives(directory);
    appendPathEntry(config.classPath, archives);
    free(archives);
    free(directory);
}

void setUserHomeVariable(LaunchConfig& config, const char* variable) {
    assignString(&config.userHome, environmentValue(variable));
    if (isNullOrEmpty(config.userHome))
        assignString(&config.userHome, environmentValue("TAVI_USER_HOME"));
}

// The variable's value becomes the property -Denv.<name in lower case>, its
// value in double quotes.
void registerEnvVar(LaunchConfig& config, const char* variable) {
    char* value = environmentValue(variable);
    if (!value)
        return;
    char* name = copyLowerCase(variable);
    append(config.vmOptions, concatStrings("-Denv.", name, "=\"", value, "\""));
    free(name);
    free(value);
}

// Visible subdirectories of the root, each with its classes directory; names
// beginning with '.' (among them "." and "..") are skipped.
void addBuiltRoot(LaunchConfig& config, const char* value) {
    char* copy = withBackslashes(value);
    char* root = withTrailingBackslash(copy);
    char* pattern = concatStrings(root, "*");
    forEachMatch(pattern, [&](const DirectoryEntry& entry) {
        if (!entry.isDirectory || entry.isHidden || entry.name[0] == '.')
            return;
        char* classes = concatStrings(root, entry.name, "\\classes");
        appendPathEntry(config.classPath, classes);
        free(classes);
    });
    free(pattern);
    free(root);
    free(copy);
}

} // namespace

void appendPathEntry(TextBuffer& list, const char* entry) {
    if (isNullOrEmpty(entry))
        return;
    char* copy = withBackslashes(entry);
    if (isNullOrEmpty(list.text)) {
        assignText(list, copy);
        return;
    }
    appendBytes(list, ";", 1);
    appendText(list, copy);
    free(copy);
}

void appendMatches(TextBuffer& list, const char* directory, const char* pattern) {
    char* search = concatStrings(directory, pattern);
    forEachMatch(search,
                 [&](const DirectoryEntry& entry) { appendListed(list, directory, entry.name); });
    free(search);
}

namespace {

// The system's search for "*" followed by an extension matches an ASCII name
// when the name or its 8.3 name ends in the extension, ASCII case ignored
// (so "a.jarx", 8.3 name "A~1.JAR", is one of "*.jar").
bool hasExtension(const DirectoryEntry& entry, const char* extension) {
    return endsWithIgnoreCase(entry.name, extension) ||
           endsWithIgnoreCase(entry.shortName, extension);
}

// One search in place of "*.jar" then "*.zip", with the same archives in the
// same order, into an empty list. False, the list empty again, where that
// cannot be promised.
bool listInOneSearch(TextBuffer& list, const char* directory) {
    TextBuffer zips;
    bool exact = forEachAsciiEntry(directory, [&](const DirectoryEntry& entry) {
        if (hasExtension(entry, ".jar"))
            appendListed(list, directory, entry.name);
        if (hasExtension(entry, ".zip"))
            appendListed(zips, directory, entry.name);
    });
    if (!exact) {
        clearText(list);
    } else if (zips.length > 0) {
        // zips starts with its first ';', which a list ending in one takes instead.
        size_t skip = list.length > 0 && list.text[list.length - 1] == ';' ? 1 : 0;
        appendBytes(list, zips.text + skip, zips.length - skip);
    }
    freeText(zips);
    return exact;
}

} // namespace

char* listArchives(const char* directory) {
    TextBuffer list;
    if (isNullOrEmpty(directory))
        return takeText(list);
    char* dir = withTrailingBackslash(directory);
    if (!listInOneSearch(list, dir)) {
        appendMatches(list, dir, "*.jar");
        appendMatches(list, dir, "*.zip");
    }
    free(dir);
    return takeText(list);
}

void applyDirective(LaunchConfig& config, int kind, const char* value) {
    switch (kind) {
    case AddJavaLibFile:
        appendPathEntry(config.classPath, value);
        break;
    case AddJavaLibPath:
        addArchives(config, value);
        break;
    case AddVMOption:
        addVmOption(config, value);
        break;
    case AddNativeCodePath:
        appendPathEntry(config.libraryPath, value);
        break;
    case SetJavaHome:
        assignString(&config.javaHome, stripTrailingChar(withBackslashes(value), '\\'));
        config.javaLayout = nullptr;
        break;
    case SetJavaVM:
        assignString(&config.vmName, concatStrings(value));
        break;
    case SetMainClass:
        assignString(&config.mainClass, copyReplacingChar(value, '.', '/'));
        break;
    case SetUserHomeVariable:
        setUserHomeVariable(config, value);
        break;
    case RegisterEnvVar:
        registerEnvVar(config, value);
        break;
    case SetUpdateMainClass:
        assignString(&config.updateMainClass, copyReplacingChar(value, '.', '/'));
        break;
    case SetUpdateClassPath:
        // Written in the portable form: '/' in paths, ':' between entries.
        assignString(&config.updateClassPath, replaceCharInPlace(withBackslashes(value), ':', ';'));
        break;
    case SetBuiltRoot:
        addBuiltRoot(config, value);
        break;
    default:
        fatalError(msgUnknownDirective, intToText(kind));
    }
}

int directiveKindOf(const char* keyword) {
    for (const DirectiveName& directive : directiveTable)
        if (equalsIgnoreCase(keyword, directive.keyword))
            return directive.kind;
    return -1;
}

void applyNamedDirective(LaunchConfig& config, const char* keyword, const char* value,
                         const char* path, LineNumber lineNumber) {
    int kind = directiveKindOf(keyword);
    if (kind >= 0)
        applyDirective(config, kind, value);
    else if (path)
        fprintf(stderr, "WARNING: Unknown directive: %s (in %s, line %" PRIu64 ")\n", keyword, path,
                lineNumber);
    else
        fprintf(stderr, "WARNING: Unknown directive: %s\n", keyword);
}

const char* mainClassOrDefault(LaunchConfig& config) {
    if (isNullOrEmpty(config.mainClass))
        assignString(&config.mainClass, concatStrings(defaultMainClass));
    return config.mainClass;
}
