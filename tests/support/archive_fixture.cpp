#include "archive_fixture.h"

#include "win.h"

// The names outside ASCII hold what the ANSI code page 1252 of the test
// prefixes has (é, è, ü) and what it has not: U+0131 (dotless i) and the
// fullwidth letters, which the ANSI names turn into look-alike ASCII letters.
const std::vector<ArchiveDirectoryCase> archiveDirectoryCases = {
    {"plain",
     L"lib",
     {L"b.jar", L"a.zip", L"c.jar", L"readme.txt", L"x.ZIP"},
     {L"classes.jar"},
     {{"*.jar", "classes.jar"}},
     {}},
    // A name whose long form does not match may match through its 8.3 name:
    // a.jarx is A~1.JAR or the like.
    {"matched_through_8_3_names",
     L"lib",
     {L"a.jarx", L"b.zipper", L"c.JAR", L"d.jar.bak", L"f g.jar", L".jar", L"longname-archive.jar",
      L"m.jarjar", L"r.zip.jar", L"y.Zip", L"z.ja", L"q.zi", L"t.JaRz", L"u.zip_old"},
     {L"sub.jarfolder"},
     {{"*.jar", "a.jarx"}, {"*.jar", "m.jarjar"}, {"*.zip", "b.zipper"}, {"*.zip", "u.zip_old"}},
     {{"*.jar", "d.jar.bak"}, {"*.zip", "q.zi"}}},
    // The last jar's name ends in ';', so the list already ends in one when
    // the zips come.
    {"last_jar_ends_in_a_separator",
     L"lib",
     {L"a.jar", L"zz.jar;", L"w.zip", L"y.zip"},
     {},
     {{"*.jar", "zz.jar;"}},
     {}},
    {"names_outside_ascii",
     L"lib",
     {L"caf\u00e9.jar", L"a.z\u0131p", L"g.\uff4a\uff41\uff52", L"\u00fc.zip", L"plain.jar"},
     {},
     {{"*.jar", "caf\xe9.jar"}, {"*", "a.zip"}, {"*", "g.jar"}},
     {{"*.zip", "a.zip"}, {"*.jar", "g.jar"}}},
    {"directory_outside_ascii",
     L"biblioth\u00e8que \u20ac",
     {L"a.jar", L"b.zip", L"c.txt"},
     {},
     {{"*.jar", "a.jar"}},
     {}},
};

namespace {

std::wstring wideOf(const std::string& ansi) {
    int length = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
    if (length <= 0)
        return L"";
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &wide[0], length);
    wide.resize(size_t(length - 1));
    return wide;
}

// "" when the ANSI code page has no exact form of it.
std::string exactAnsiOf(const std::wstring& wide) {
    BOOL lossy = FALSE;
    int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0,
                                     nullptr, &lossy);
    if (length <= 0 || lossy)
        return "";
    std::string ansi(size_t(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, &ansi[0], length, nullptr,
                        nullptr);
    ansi.resize(size_t(length - 1));
    return ansi;
}

bool writeWideNamed(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, "PK", 2, &written, nullptr) && written == 2;
    return CloseHandle(file) && ok;
}

// Left by an earlier run: the test bench's own removal goes through ANSI
// names, which cannot name every entry here.
void removeWideTree(const std::wstring& directory) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring path = directory + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeWideTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(directory.c_str());
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (n == name)
            return true;
    return false;
}

} // namespace

std::string makeArchiveDirectory(const std::string& parent, const ArchiveDirectoryCase& c) {
    std::wstring directory = wideOf(parent) + L"\\" + c.directory;
    removeWideTree(directory);
    if (!CreateDirectoryW(directory.c_str(), nullptr))
        return "";
    for (const wchar_t* file : c.files)
        if (!writeWideNamed(directory + L"\\" + file))
            return "";
    for (const wchar_t* sub : c.subdirectories)
        if (!CreateDirectoryW((directory + L"\\" + sub).c_str(), nullptr))
            return "";
    return exactAnsiOf(directory);
}

std::vector<std::string> searchOrder(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

std::string searchedArchives(const std::string& directory) {
    std::string list;
    for (const char* pattern : {"*.jar", "*.zip"})
        for (const std::string& name : searchOrder(directory + pattern))
            list += (list.empty() || list.back() != ';' ? ";" : "") + directory + name;
    return list;
}

std::string whyTheCaseCannotShow(const std::string& directory, const ArchiveDirectoryCase& c) {
    for (const auto& entry : c.listed)
        if (!contains(searchOrder(directory + "\\" + entry.first), entry.second))
            return std::string("the search for ") + entry.first + " does not list " + entry.second;
    for (const auto& entry : c.unlisted)
        if (contains(searchOrder(directory + "\\" + entry.first), entry.second))
            return std::string("the search for ") + entry.first + " lists " + entry.second;
    return "";
}
