#include "jni_invocation.h"

#include "architecture.h"
#include "dll_search.h"
#include "messages.h"
#include "pe_header.h"
#include "process_paths.h"
#include "system_calls.h"
#include "text.h"
#include "wide_text.h"
#include "win.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The SDKs of J2SE 5.0 and later keep the C run time that jvm.dll imports in
// jre\bin, the directory above jre\bin\<vm>\jvm.dll (bin above bin\<vm> in
// JDK 9 and later), where a plain load of the full path never looks. That
// directory and the library's own join the search for this one load only: a
// directory added with AddDllDirectory is searched only by loads that ask
// for it, and it is removed at once. PATH and the current directory are not
// searched. The search flags refuse a relative path, so the path is made
// absolute first.
HMODULE loadWithSearchFlags(const char* full, DLL_DIRECTORY_COOKIE runtime, DWORD* error) {
    HMODULE module = systemCalls.loadLibraryEx(
        full, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    *error = module ? 0 : GetLastError();
    systemCalls.removeDllDirectory(runtime);
    return module;
}

// Where AddDllDirectory is absent (and the search flags with it), the
// altered search looks in the library's own directory first, and the DLL
// directory, the run time's directory for this load, takes the current
// directory's place. PATH is searched last.
HMODULE loadWithAlteredSearch(const char* full, const char* runtimeDirectory, DWORD* error) {
    if (runtimeDirectory)
        addDllSearchDirectory(runtimeDirectory);
    HMODULE module = systemCalls.loadLibraryEx(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    *error = module ? 0 : GetLastError();
    excludeCurrentDirectoryFromDllSearch();
    return module;
}

HMODULE openVmLibrary(const char* path, DWORD* error) {
    *error = 0;
    char* full = fullPathName(path);
    if (!full)
        return nullptr;
    char* ownDirectory = removeFileSpec(full);
    char* runtimeDirectory = ownDirectory ? removeFileSpec(ownDirectory) : nullptr;
    wchar_t* wide = runtimeDirectory ? wideText(runtimeDirectory) : nullptr;
    DLL_DIRECTORY_COOKIE cookie = wide ? systemCalls.addDllDirectory(wide) : nullptr;
    free(wide);
    HMODULE module = cookie ? loadWithSearchFlags(full, cookie, error)
                            : loadWithAlteredSearch(full, runtimeDirectory, error);
    free(runtimeDirectory);
    free(ownDirectory);
    free(full);
    return module;
}

// The system would refuse such a library with no word of why; a user who has
// a Java of the other architecture needs the other build of the launchers.
void refuseOtherArchitecture(const char* path) {
    uint16_t machine = peMachineType(path);
    char* line = architectureMismatchLine(path, machine, launcherArchitecture.machine);
    if (!line)
        return;
    fputs(line, stderr);
    free(line);
    fatalError(msgVmLaunch, architectureMismatch(path, machine, launcherArchitecture.machine));
}

// GetProcAddress's generic result is cast through an object pointer.
template <typename Function> Function entryPoint(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

bool loadVmLibrary(const char* path, bool verbose, VmLibrary& library) {
    if (verbose)
        printf("JVM path is %s\n", path);
    refuseOtherArchitecture(path);
    // The VM stays loaded until the process ends.
    DWORD error = 0;
    HMODULE module = openVmLibrary(path, &error);
    library.loadError = error;
    if (!module) {
        fprintf(stderr, "Error: Error loading: %s\n", path);
        return false;
    }
    library.createJavaVm = entryPoint<CreateJavaVmFunction>(module, "JNI_CreateJavaVM");
    library.getDefaultJavaVmInitArgs =
        entryPoint<GetDefaultJavaVmInitArgsFunction>(module, "JNI_GetDefaultJavaVMInitArgs");
    if (!library.createJavaVm || !library.getDefaultJavaVmInitArgs) {
        fprintf(stderr, "Error: can't find JNI interfaces in: %s\n", path);
        return false;
    }
    return true;
}
