#include "dde_command.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

size_t openCommandSize(const char* fullPath) {
    // The fixed text takes 8 characters and the NUL one, leaving 7 bytes spare.
    return strlen(fullPath) + 16;
}

void writeOpenCommand(char* block, const char* fullPath) {
    snprintf(block, openCommandSize(fullPath), "Open(\"%s\")", fullPath);
}

size_t commandLength(const char* block, size_t size) {
    const void* end = memchr(block, '\0', size);
    return end ? size_t(static_cast<const char*>(end) - block) : size;
}

char* takeCommand(const char* block, size_t size) {
    size_t length = commandLength(block, size);
    if (length >= commandLimit)
        return nullptr;
    char* command = static_cast<char*>(malloc(length + 1));
    if (!command)
        return nullptr;
    memcpy(command, block, length);
    command[length] = '\0';
    return command;
}

bool isFileArgument(const char* arg) {
    return arg[0] != '\0' && arg[0] != '-';
}

bool canHandOver(const char* fileArgument) {
    // Without the cast, a signed char from 0x80 up would be negative and count as a control
    // character.
    for (const char* c = fileArgument; *c; ++c)
        if (*c == '"' || static_cast<unsigned char>(*c) < 0x20)
            return false;
    return true;
}

bool canHandOverAll(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (isFileArgument(argv[i]) && !canHandOver(argv[i]))
            return false;
    return true;
}
