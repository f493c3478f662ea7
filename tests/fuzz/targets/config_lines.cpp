// A configuration file's text through forEachLine and the directive engine.
// The input is the file's bytes. The reader's 64 KiB block boundary is swept
// once at start-up instead: an input that long costs twenty times the others
// and libFuzzer would favour it for its rare features.
#include "config_model.h"
#include "harness.h"

#include "launch_config.h"

namespace {

const size_t readBlock = 65536;
const size_t comparedLines = 32;

// Reads the file's bytes as a configuration and compares the lines handed
// over and the record with the model.
void checkConfiguration(const std::string& bytes) {
    static const std::string path = scratchDirectory() + "/tavi.conf";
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
            // Line by line says where a difference started; past the first
            // lines the record is compared once, at the end, since a
            // comparison per line costs time quadratic in the file.
            if (seen <= comparedLines)
                expectSameConfig(model, config, "after line [" + std::string(line) + "]");
        });
        CHECK(opened, "the written file did not open");
    });
    CHECK(!ended, "the directive engine ended the process with " + std::to_string(*ended));
    expectSameConfig(model, config, "after the whole file");
    CHECK(seen == expectedLines.size(),
          "lines missing: " + std::to_string(seen) + " of " + std::to_string(expectedLines.size()));
    releaseLaunchConfig(config);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    resetProcessFlags();
    checkConfiguration(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}

// A file that is not there is no line at all. Then every way a line can end
// meets the end of the first read block, at each nearby offset, in a line of
// its own and at the end of a line longer than the block.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string missing = scratchDirectory() + "/missing.conf";
    bool called = false;
    CHECK(!forEachLine(missing.c_str(), [&](const char*, LineNumber) { called = true; }) && !called,
          "a missing file was read");

    const std::string endings[] = {
        "\r\n", "\r\r\n", "\r", "\n\n", "\x1a", "\r\x1a", std::string("\0", 1), "\rx\n"};
    const std::string after = "AddVMOption -Dafter\r\nSetJavaVM last";
    for (const std::string& ending : endings) {
        for (size_t before = 0; before <= 4; ++before) {
            // The ending starts at the block's last bytes or just past it.
            size_t at = readBlock - before;
            checkConfiguration(std::string(at - 14, '\n') + "SetJavaVM edge" + ending + after);
            std::string longLine = "AddVMOption -D" + std::string(at - 14, 'w');
            checkConfiguration(longLine + ending + after);
        }
    }
    return 0;
}
