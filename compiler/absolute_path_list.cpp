#include "compiler.h"

#include "allocation.h"
#include "ansi_text.h"
#include "text.h"

#include <cstring>

namespace {

struct Entry {
    const char* text;
    size_t length;
};

bool isUncRoot(const char* path) {
    return path[0] == '\\' && path[1] == '\\';
}

// How much of exeDir a rooted entry ("\tools\d.jar") keeps: the drive ("C:"),
// or for a network directory its share ("\\server\share"), as Windows itself
// resolves a rooted name against such a current directory.
size_t rootLength(const char* exeDir) {
    if (!isUncRoot(exeDir))
        return strnlen(exeDir, 2);
    const char* server = exeDir + 2;
    const char* share = findCharacter(server, '\\');
    if (!share)
        return strlen(exeDir);
    const char* shareEnd = findCharacter(share + 1, '\\');
    return shareEnd ? size_t(shareEnd - exeDir) : strlen(exeDir);
}

// What an entry may take of exeDir, worked out once for the whole list.
struct Base {
    const char* dir;
    size_t length;        // all of it
    size_t root;          // its drive or share
    bool endsInSeparator; // a drive root ("C:\") already ends in one
};

Base baseOf(const char* exeDir) {
    size_t length = strlen(exeDir);
    return Base{exeDir, length, rootLength(exeDir), length > 0 && endsWithChar(exeDir, '\\')};
}

// The part of exeDir that goes before an entry, and whether a backslash
// separates them. Entry forms, by their first two characters:
//   \\server\...   unchanged          X:...   unchanged (a drive)
//   \path          exeDir's root      other   exeDir\entry
struct Prefix {
    size_t length;
    bool separator;
};

Prefix prefixFor(const Base& base, const Entry& entry) {
    if (entry.length >= 2 && (isUncRoot(entry.text) || entry.text[1] == ':'))
        return Prefix{0, false};
    if (entry.text[0] == '\\')
        return Prefix{base.root, false};
    return Prefix{base.length, !base.endsInSeparator};
}

template <typename Visit> void forEachEntry(const char* list, Visit visit) {
    for (const char* start = list; *start;) {
        size_t length = strcspn(start, ";");
        if (length > 0)
            visit(Entry{start, length});
        start += length;
        if (*start == ';')
            ++start;
    }
}

} // namespace

// Two passes: the first sizes the result exactly, the second fills it, so the
// cost is linear in the length of the list.
char* absolutePathList(const LauncherState& state, const char* list) {
    if (!list)
        return nullptr;
    Base base = baseOf(state.exeDir);
    size_t total = 0;
    size_t entries = 0;
    forEachEntry(list, [&](const Entry& entry) {
        Prefix prefix = prefixFor(base, entry);
        total += (entries++ ? 1 : 0) + prefix.length + (prefix.separator ? 1 : 0) + entry.length;
    });
    char* result = static_cast<char*>(allocateMemory(total + 1));
    char* end = result;
    forEachEntry(list, [&](const Entry& entry) {
        if (end != result)
            *end++ = ';';
        Prefix prefix = prefixFor(base, entry);
        memcpy(end, base.dir, prefix.length);
        end += prefix.length;
        if (prefix.separator)
            *end++ = '\\';
        memcpy(end, entry.text, entry.length);
        end += entry.length;
    });
    *end = '\0';
    return result;
}
