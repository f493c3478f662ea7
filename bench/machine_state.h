// What the launch benchmark changes outside its work directory (the proxy
// settings, a file type key, a running IDE), and how it is put back.
#pragma once

#include "registry_fixture.h"
#include "win.h"

#include <memory>
#include <string>
#include <vector>

extern const char* const fileTypeKey;

struct MachineState {
    std::vector<std::unique_ptr<RegistryValueGuard>> values; // each put back when dropped
    bool createdFileTypeKey = false;
    bool fileTypesRecorded = false;
    std::vector<std::string> fileTypesBefore; // the Tavrin.* types present at the start
    HANDLE ide = nullptr;                     // a running IDE the bench started
    std::string stopFile;                     // its stand-in VM ends when this exists
};

extern MachineState machine;

// The Tavrin.* file types in the registry now.
std::vector<std::string> fileTypesPresent();
// Ends the IDE the bench started, through its stop file.
void stopIde();
// Runs once, from the end of main, a failure or an interrupt.
void putBack();
BOOL WINAPI onInterrupt(DWORD);
// Puts everything back, says what failed and ends the bench.
[[noreturn]] void fail(const std::string& message);
// A proxy for every launch, as a machine behind one has it.
void setProxy();
// With the key there, the IDE launcher registers no file types.
void defineFileTypeKey();
