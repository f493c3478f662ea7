/*
 * Undoes, from the one global record machine, what the bench changed in its surroundings. setProxy
 * and defineFileTypeKey note their changes there as they make them, while main has to record the
 * file types present before the first launch, because any found later count as a launcher's. The
 * end of main, fail and the console handler all lead to putBack.
 */
#include "machine_state.h"

#include "bench_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

const char* const fileTypeKey = "Tavrin.javaFile";

MachineState machine;

namespace {

const char* const internetSettingsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const char* const fileTypeNames[] = {"Tavrin.javaFile", "Tavrin.jspFile", "Tavrin.tvqFile",
                                     "Tavrin.tvkFile"};
// Set by whichever thread reaches putBack first: Windows calls the console handler on a thread of
// its own, so main and an interrupt can arrive together.
volatile LONG putBackDone = 0;

bool keyExists(HKEY root, const std::string& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

} // namespace

std::vector<std::string> fileTypesPresent() {
    std::vector<std::string> present;
    for (const char* type : fileTypeNames)
        if (keyExists(HKEY_CLASSES_ROOT, type))
            present.push_back(type);
    return present;
}

void stopIde() {
    if (!machine.ide)
        return;
    writeText(machine.stopFile, "");
    // The stand-in looks for the file every 20 ms; one that hangs is ended.
    if (WaitForSingleObject(machine.ide, 10000) != WAIT_OBJECT_0)
        TerminateProcess(machine.ide, 1);
    CloseHandle(machine.ide);
    // Null turns a second call into nothing: measureHandOff stops the IDE itself, and putBack
    // calls here again.
    machine.ide = nullptr;
    DeleteFileA(machine.stopFile.c_str());
}

void putBack() {
    if (InterlockedExchange(&putBackDone, 1))
        return;
    stopIde();
    machine.values.clear();
    // File types a launcher registered although the key was there.
    const std::vector<std::string>& before = machine.fileTypesBefore;
    // An unknown option fails before main has recorded the list; without this flag the empty list
    // would make types that were there already look new, and they would be deleted.
    if (machine.fileTypesRecorded) {
        for (const std::string& type : fileTypesPresent()) {
            if (std::find(before.begin(), before.end(), type) != before.end())
                continue;
            if (type == fileTypeKey && machine.createdFileTypeKey)
                continue;
            // HKEY_CLASSES_ROOT is a merged view of these two branches, so a type seen there may
            // live in either.
            RegDeleteTreeA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\Classes\\" + type).c_str());
            RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\Classes\\" + type).c_str());
        }
    }
    if (machine.createdFileTypeKey)
        RegDeleteTreeA(HKEY_CLASSES_ROOT, fileTypeKey);
}

BOOL WINAPI onInterrupt(DWORD) {
    putBack();
    // FALSE passes the event on to the next handler, by default the one that ends the process.
    return FALSE;
}

[[noreturn]] void fail(const std::string& message) {
    putBack();
    fprintf(stderr, "launch_bench: %s\n", message.c_str());
    exit(1);
}

void setProxy() {
    // All three guards are made before the first write, so a write that fails halfway is undone
    // through fail.
    for (const char* name : {"ProxyEnable", "ProxyServer", "ProxyOverride"})
        machine.values.push_back(
            std::make_unique<RegistryValueGuard>(HKEY_CURRENT_USER, internetSettingsKey, name));
    if (!setRegistryDword(HKEY_CURRENT_USER, internetSettingsKey, "ProxyEnable", 1) ||
        !setRegistryString(HKEY_CURRENT_USER, internetSettingsKey, "ProxyServer",
                           "proxy.example.com:8080") ||
        !setRegistryString(HKEY_CURRENT_USER, internetSettingsKey, "ProxyOverride",
                           "intranet.example.com:80 *.local <local>"))
        fail("cannot write the proxy settings");
}

// With the key there, the IDE launcher registers no file types.
void defineFileTypeKey() {
    HKEY handle = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, fileTypeKey, 0, nullptr, 0, KEY_QUERY_VALUE, nullptr,
                        &handle, &disposition) != ERROR_SUCCESS)
        fail("cannot create HKCR\\" + std::string(fileTypeKey));
    RegCloseKey(handle);
    // Both measurements call this; the second finds the key existing and has to leave the flag
    // set.
    if (disposition == REG_CREATED_NEW_KEY)
        machine.createdFileTypeKey = true;
}
