#include "proxy.h"

#include "system_library.h"
#include "system_message.h"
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

// WinINet comes from the system directory only. It stays loaded: unloading
// it, and the libraries it brought, costs a launch more than it frees.
Failure loadWinInet(HMODULE& library) {
    DWORD error = ERROR_SUCCESS;
    library = loadSystemLibrary("wininet.dll", &error);
    return library ? succeeded() : Failure{true, error};
}

// Fills buffer with the process-wide proxy settings (no Internet handle).
Failure queryProxySettings(char* buffer, DWORD size) {
    HMODULE library = nullptr;
    Failure loading = loadWinInet(library);
    if (loading.failed)
        return loading;
    QueryOption query = libraryFunction<QueryOption>(library, "InternetQueryOptionA");
    if (!query)
        return lastError();
    DWORD length = size;
    if (!query(nullptr, internetOptionProxy, buffer, &length))
        return lastError();
    return succeeded();
}

void warnOfFailure(DWORD error) {
    char* text = systemMessageText(error);
    if (text)
        printf("Warning getting Proxy Info: %s\n", text);
    free(text);
}

} // namespace

void discoverProxy(LaunchConfig& config) {
    alignas(ProxyInfo) char buffer[proxyBufferSize] = {};
    Failure failure = queryProxySettings(buffer, sizeof buffer);
    if (failure.failed) {
        warnOfFailure(failure.error);
        return;
    }
    const ProxyInfo* info = reinterpret_cast<const ProxyInfo*>(buffer);
    if (info->dwAccessType != internetOpenTypeProxy)
        return;
    applyProxySettings(config, info->lpszProxy, info->lpszProxyBypass);
}
