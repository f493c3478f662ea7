/*
 * Reads, writes and deletes single registry values, and restores one through a scoped guard. The
 * guard reads the value when it is built and writes it back or deletes it when it goes, so it must
 * be built before the test changes the value. The setters for strings and numbers only shape the
 * bytes and leave the writing to setRegistryBytes.
 */
#include "registry_fixture.h"

namespace {

// The registry functions name a key's default value by a null pointer.
const char* nameOrDefault(const std::string& valueName) {
    return valueName.empty() ? nullptr : valueName.c_str();
}

} // namespace

RegistryValue registryValue(HKEY root, const std::string& subKey, const std::string& valueName) {
    RegistryValue value;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return value;
    DWORD size = 0;
    // The first query asks only for the size, the second fills the buffer made from it. A missing
    // key or value leaves present false.
    if (RegQueryValueExA(key, nameOrDefault(valueName), nullptr, &value.type, nullptr, &size) ==
        ERROR_SUCCESS) {
        value.bytes.resize(size);
        value.present =
            RegQueryValueExA(key, nameOrDefault(valueName), nullptr, &value.type,
                             reinterpret_cast<BYTE*>(&value.bytes[0]), &size) == ERROR_SUCCESS;
        value.bytes.resize(size);
    }
    RegCloseKey(key);
    return value;
}

RegistryValueGuard::RegistryValueGuard(HKEY root, const std::string& subKey,
                                       const std::string& valueName)
    : root_(root), subKey_(subKey), valueName_(valueName),
      saved_(registryValue(root, subKey, valueName)) {}

// A value that was absent is deleted again, but a key that setRegistryBytes created for it stays.
// The root handle is only borrowed and must still be open here.
RegistryValueGuard::~RegistryValueGuard() {
    if (saved_.present)
        setRegistryBytes(root_, subKey_, valueName_,
                         std::vector<BYTE>(saved_.bytes.begin(), saved_.bytes.end()), saved_.type);
    else
        deleteRegistryValue(root_, subKey_, valueName_);
}

bool setRegistryBytes(HKEY root, const std::string& subKey, const std::string& valueName,
                      const std::vector<BYTE>& bytes, DWORD type) {
    HKEY key = nullptr;
    // Creates the key if it is missing and opens it otherwise, so callers need not prepare it.
    if (RegCreateKeyExA(root, subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = RegSetValueExA(key, nameOrDefault(valueName), 0, type, bytes.data(),
                             DWORD(bytes.size())) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool setRegistryString(HKEY root, const std::string& subKey, const std::string& valueName,
                       const std::string& value, DWORD type) {
    std::vector<BYTE> bytes(value.begin(), value.end());
    // The terminator is part of the stored data: "ab" is written as three bytes.
    bytes.push_back(0);
    return setRegistryBytes(root, subKey, valueName, bytes, type);
}

bool setRegistryDword(HKEY root, const std::string& subKey, const std::string& valueName,
                      DWORD value) {
    std::vector<BYTE> bytes(reinterpret_cast<BYTE*>(&value), reinterpret_cast<BYTE*>(&value) + 4);
    return setRegistryBytes(root, subKey, valueName, bytes, REG_DWORD);
}

void deleteRegistryValue(HKEY root, const std::string& subKey, const std::string& valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueA(key, nameOrDefault(valueName));
    RegCloseKey(key);
}

std::string registryString(HKEY root, const std::string& subKey, const std::string& valueName) {
    RegistryValue value = registryValue(root, subKey, valueName);
    // Up to the first terminator, as a C string reads it.
    return value.present ? std::string(value.bytes.c_str()) : "<none>";
}
