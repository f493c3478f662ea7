#include "proxy.h"

#include "scoped_handle.h"
#include "text.h"
#include "win.h"

#include <cstdio>
#include <cstdlib>

namespace {

// WinINet's values for the query of the process-wide proxy settings.
const DWORD internetOptionProxy = 38;
const DWORD internetOpenTypeProxy = 3;
const DWORD proxyBufferSize = 4096;

// WinINet's INTERNET_PROXY_INFO in its ANSI form. The texts it points to are
// stored in the same buffer, after the record.
struct ProxyInfo {
    DWORD dwAccessType;
    const char* lpszProxy;
    const char* lpszProxyBypass;
};

typedef BOOL(WINAPI* QueryOption)(void* internet, DWORD option, void* buffer, DWORD* length);

// A failure and the last error code taken right at the failing call.
struct Failure {
    bool failed;
    DWORD error;
};

Failure succeeded() {
    return Failure{false, 0};
}
Failure lastError() {
    return Failure{true, GetLastError()};
}

// WinINet comes from the system directory only: a library of that name
// beside the program or in the current directory is never loaded, and the
// search for its own dependencies starts in the system directory too.
// GetSystemDirectoryA reports a buffer that is too small by a length, without
// an error code of its own.
Failure loadWinInet(ScopedLibrary& library) {
    char directory[MAX_PATH];
    UINT length = GetSystemDirectoryA(directory, sizeof directory);
    if (length == 0)
        return lastError();
    if (length >= sizeof directory)
        return Failure{true, ERROR_INSUFFICIENT_BUFFER};
    char* path = concatStrings(directory, "\\wininet.dll");
    library.reset(LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    Failure outcome = library.valid() ? succeeded() : lastError();
    free(path);
    return outcome;
}

// Fills buffer with the process-wide proxy settings (no Internet handle).
Failure queryProxySettings(ScopedLibrary& library, char* buffer, DWORD size) {
    Failure loading = loadWinInet(library);
    if (loading.failed)
        return loading;
    // GetProcAddress's generic result is cast through an object pointer.
    QueryOption query = reinterpret_cast<QueryOption>(
        reinterpret_cast<void*>(GetProcAddress(library.get(), "InternetQueryOptionA")));
    if (!query)
        return lastError();
    DWORD length = size;
    if (!query(nullptr, internetOptionProxy, buffer, &length))
        return lastError();
    return succeeded();
}

// The system's message text for the error, from the system table in the
// default user language with inserts ignored; nothing when it has none.
void warnOfFailure(DWORD error) {
    char* text = nullptr;
    DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length = FormatMessageA(flags, nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                  reinterpret_cast<char*>(&text), 0, nullptr);
    if (length > 0 && text)
        printf("Warning getting Proxy Info: %s\n", text);
    if (text)
        LocalFree(text);
}

} // namespace

void discoverProxy(LaunchConfig& config) {
    // The library stays loaded until the record's texts have been read.
    ScopedLibrary library;
    alignas(ProxyInfo) char buffer[proxyBufferSize] = {};
    Failure failure = queryProxySettings(library, buffer, sizeof buffer);
    if (failure.failed) {
        warnOfFailure(failure.error);
        return;
    }
    const ProxyInfo* info = reinterpret_cast<const ProxyInfo*>(buffer);
    if (info->dwAccessType != internetOpenTypeProxy)
        return;
    applyProxySettings(config, info->lpszProxy, info->lpszProxyBypass);
}
