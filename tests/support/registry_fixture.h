// Registry values for the tests that write the registry: each one is put
// back as it was when the test ends.
#pragma once

#include "win.h"

#include <string>
#include <vector>

struct RegistryValue {
    bool present = false;
    DWORD type = 0;
    std::string bytes; // as stored, terminators included
};

// valueName "" is the key's default value.
RegistryValue registryValue(HKEY root, const std::string& subKey, const std::string& valueName);

class RegistryValueGuard {
  public:
    // valueName "" is the key's default value.
    RegistryValueGuard(HKEY root, const std::string& subKey, const std::string& valueName);
    ~RegistryValueGuard();
    RegistryValueGuard(const RegistryValueGuard&) = delete;
    RegistryValueGuard& operator=(const RegistryValueGuard&) = delete;

  private:
    HKEY root_;
    std::string subKey_;
    std::string valueName_;
    RegistryValue saved_;
};

bool setRegistryString(HKEY root, const std::string& subKey, const std::string& valueName,
                       const std::string& value, DWORD type = REG_SZ);
bool setRegistryBytes(HKEY root, const std::string& subKey, const std::string& valueName,
                      const std::vector<BYTE>& bytes, DWORD type);
bool setRegistryDword(HKEY root, const std::string& subKey, const std::string& valueName,
                      DWORD value);
void deleteRegistryValue(HKEY root, const std::string& subKey, const std::string& valueName);
// The value as stored, or "<none>".
std::string registryString(HKEY root, const std::string& subKey, const std::string& valueName);
