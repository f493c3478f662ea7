// The DDE command block at the serving side. The input is the block another
// process left, its size the input's: takeCommand must read within it, copy
// exactly the command (up to its first NUL, or the whole block) and refuse
// one of commandLimit characters or more. Then the writing side: the input
// up to its first NUL as a full path through writeOpenCommand.
#include "harness.h"

#include "dde_command.h"

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the block's size, so a read past it is caught.
    std::unique_ptr<char[]> block(new char[size ? size : 1]);
    memcpy(block.get(), data, size);
    const void* nul = memchr(data, 0, size);
    size_t want = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;

    CHECK(commandLength(block.get(), size) == want, "commandLength");
    char* taken = takeCommand(block.get(), size);
    CHECK((taken != nullptr) == (want < commandLimit),
          "a command of " + std::to_string(want) + " characters " + (taken ? "taken" : "refused"));
    if (taken)
        CHECK(memcmp(taken, data, want) == 0 && taken[want] == '\0',
              "the command was not copied exactly");
    free(taken);

    std::string path(reinterpret_cast<const char*>(data), want);
    size_t blockSize = openCommandSize(path.c_str());
    std::unique_ptr<char[]> open(new char[blockSize]);
    writeOpenCommand(open.get(), path.c_str());
    std::string command = "Open(\"" + path + "\")";
    CHECK(command.size() < blockSize, "the open command's block is too small");
    CHECK(commandLength(open.get(), blockSize) == command.size() && command == open.get(),
          "the open command is [" + std::string(open.get()) + "]");
    char* openTaken = takeCommand(open.get(), blockSize);
    CHECK((openTaken != nullptr) == (command.size() < commandLimit),
          "the open command taken against its length");
    free(openTaken);
    return 0;
}
