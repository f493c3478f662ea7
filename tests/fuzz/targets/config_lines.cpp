// A configuration file's text through forEachLine and the directive engine.
// The input is the file's bytes. An input starting with byte 0x01 is put
// behind empty lines that end its second byte's value before the 64 KiB read
// block does, so that line endings, Ctrl-Z and long lines also meet the block
// boundary. Empty lines: a 64 KiB line in every such input would slow the
// run tenfold.
#include "config_model.h"
#include "harness.h"

#include "launch_config.h"

#include <cinttypes>
#include <cstdio>

namespace {

const size_t readBlock = 65536;

std::string fileBytes(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (size < 2 || data[0] != 0x01)
        return bytes;
    size_t before = data[1];
    return std::string(readBlock - before, '\n') + bytes.substr(2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    resetProcessFlags();
    static const std::string path = scratchDirectory() + "/tavi.conf";
    std::string bytes = fileBytes(data, size);
    writeFile(path, bytes);

    std::vector<ModelLine> expectedLines = modelReadLines(bytes);
    LaunchConfig config;
    ModelConfig model;
    size_t seen = 0;
    std::optional<int> ended = endedProcess([&] {
        bool opened = forEachLine(path.c_str(), [&](const char* line, LineNumber number) {
            CHECK(seen < expectedLines.size(), "more lines than the file holds");
            const ModelLine& want = expectedLines[seen++];
            CHECK(want.text == line && want.number == number,
                  "line " + std::to_string(want.number) + " [" + want.text + "] read as " +
                      std::to_string(number) + " [" + line + "]");
            parseConfigLine(config, line, number);
            modelParseConfigLine(model, line);
            expectSameConfig(model, config, "after line [" + std::string(line) + "]");
        });
        CHECK(opened, "the written file did not open");
    });
    CHECK(!ended, "the directive engine ended the process with " + std::to_string(*ended));
    CHECK(seen == expectedLines.size(), "lines missing: " + std::to_string(seen) + " of " +
                                            std::to_string(expectedLines.size()));
    releaseLaunchConfig(config);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A file that is not there is no line at all.
    std::string missing = scratchDirectory() + "/missing.conf";
    bool called = false;
    CHECK(!forEachLine(missing.c_str(), [&](const char*, LineNumber) { called = true; }) && !called,
          "a missing file was read");
    return 0;
}
