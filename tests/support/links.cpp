#include "links.h"

#include "test_support.h"
#include "win.h"

#include <vector>

namespace {

using UnixFileName = char*(CDECL*)(const wchar_t* path);

// Wine's own export: the Unix path of a Windows one; none outside Wine.
UnixFileName unixFileNameFunction() {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
}

std::string unixPath(UnixFileName convert, const std::string& path) {
    int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], length);
    char* converted = convert(wide.c_str());
    if (!converted)
        return std::string();
    std::string result = converted;
    HeapFree(GetProcessHeap(), 0, converted);
    return result;
}

// Wine starts a Unix program named by its Z: path, but its handle says
// nothing about the program's end: the caller looks for the outcome.
bool startUnixTool(const std::string& tool, const std::vector<std::string>& args) {
    std::string commandLine = tool;
    for (const std::string& arg : args)
        commandLine += " " + quoteArgument(arg);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    std::string application = "Z:\\bin\\" + tool;
    if (!CreateProcessA(application.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info))
        return false;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

bool plantSymbolicLink(const std::string& path, const std::string& target) {
    if (UnixFileName convert = unixFileNameFunction())
        return startUnixTool("ln", {"-s", unixPath(convert, target), unixPath(convert, path)}) &&
               waitUntil([&] { return sameFile(path, target); }, 10000);
    const DWORD allowUnprivileged = 0x2;
    return CreateSymbolicLinkA(path.c_str(), target.c_str(), allowUnprivileged) != 0;
}

} // namespace

const char* linkKindName(LinkKind kind) {
    return kind == LinkKind::symbolic   ? "symbolic"
           : kind == LinkKind::dangling ? "dangling"
                                        : "hard";
}

// The target exists while the link is made, so that the link can be checked
// to lead to it; a dangling link's target goes afterwards.
bool plantLink(const std::string& path, const std::string& target, LinkKind kind) {
    bool made = fileExists(target) || writeFile(target, "planted target\r\n");
    if (!made)
        return false;
    made = kind == LinkKind::hard ? CreateHardLinkA(path.c_str(), target.c_str(), nullptr) != 0
                                  : plantSymbolicLink(path, target);
    made = made && sameFile(path, target);
    if (kind == LinkKind::dangling)
        made = DeleteFileA(target.c_str()) && made && !fileExists(target);
    return made;
}

void removeLink(const std::string& path) {
    if (UnixFileName convert = unixFileNameFunction()) {
        // Wine shows a dangling link as no file at all; the marker says when
        // the removal has run.
        std::string done = path + ".removed";
        writeFile(done, "");
        std::string unixDone = unixPath(convert, done);
        if (startUnixTool("sh", {"-c", "rm -f \"$0\" \"$1\"", unixPath(convert, path), unixDone}))
            waitUntil([&] { return !fileExists(done); }, 10000);
    } else {
        DeleteFileA(path.c_str());
    }
}

PlantedLink::~PlantedLink() {
    removeLink(path_);
}

bool sameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION info[2] = {};
    const std::string* paths[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        HANDLE file = CreateFileA(paths[i]->c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        bool known = GetFileInformationByHandle(file, &info[i]) != 0;
        CloseHandle(file);
        if (!known)
            return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
           info[0].nFileIndexLow == info[1].nFileIndexLow;
}
