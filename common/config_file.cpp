#include "launch_config.h"

#include "command_line.h"
#include "directives.h"
#include "environment.h"
#include "file_calls.h"
#include "file_system.h"
#include "proxy.h"
#include "text.h"
#include "text_buffer.h"
#include "vm_catalogue.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int ctrlZ = 26;

// Reads a file with the C run time's text-mode rules on any system: a CR
// before an LF is dropped, a Ctrl-Z ends the file.
class TextModeReader {
  public:
    explicit TextModeReader(FILE* file) : file_(file) {}

    // The next character, or EOF.
    int next() {
        int c = raw();
        if (c != '\r')
            return c;
        int following = raw();
        if (following == '\n')
            return '\n';
        pushBack_ = following;
        return '\r';
    }

  private:
    int raw() {
        if (pushBack_ != noPushBack) {
            int c = pushBack_;
            pushBack_ = noPushBack;
            return c;
        }
        if (ended_)
            return EOF;
        if (position_ == filled_) {
            filled_ = fileCalls.read(block_, 1, sizeof block_, file_);
            position_ = 0;
            if (filled_ == 0) {
                ended_ = true;
                return EOF;
            }
        }
        int c = static_cast<unsigned char>(block_[position_++]);
        if (c == ctrlZ) {
            ended_ = true;
            return EOF;
        }
        return c;
    }

    static const int noPushBack = -2;
    FILE* file_;
    unsigned char block_[65536];
    size_t position_ = 0;
    size_t filled_ = 0;
    bool ended_ = false;
    int pushBack_ = noPushBack;
};

char* libraryPathOption(const LaunchConfig& config) {
    return concatStrings("-Djava.library.path=", config.libraryPath.text);
}

// FERRANT_HOME names the IDE's installation; its bin directory holds native
// libraries of the IDE.
void addFerrantHomeNativePath(LaunchConfig& config) {
    char* home = environmentValue("FERRANT_HOME");
    if (!isNullOrEmpty(home)) {
        char* bin = concatStrings(stripTrailingChar(home, '\\'), "\\bin");
        applyDirective(config, AddNativeCodePath, bin);
        free(bin);
    }
    free(home);
}

} // namespace

bool forEachLine(const char* path,
                 const std::function<void(const char* line, LineNumber lineNumber)>& handler) {
    FILE* file = fileCalls.open(path, "rb");
    if (!file)
        return false;
    // A name like COM1 opens a device, whose reading would wait for ever.
    if (!isDiskFile(file)) {
        fileCalls.close(file);
        return false;
    }
    TextModeReader reader(file);
    TextBuffer line;
    LineNumber lineNumber = 1;
    for (int c = reader.next(); c != EOF; c = reader.next(), ++lineNumber) {
        clearText(line);
        for (; c != EOF && c != '\n'; c = reader.next())
            appendByte(line, char(c));
        if (line.length > 0)
            handler(line.text, lineNumber);
        if (c == EOF)
            break;
    }
    // A file that could not be read to its end is not read: its last lines
    // would be missing without a word.
    bool readWhole = !fileCalls.failed(file);
    fileCalls.close(file);
    freeText(line);
    return readWhole;
}

namespace {

// Grammar of a line, after trimming blanks, tabs, CR and LF:
//   empty | '#' anything | keyword (blank|tab)+ value
// A keyword alone is invalid; the value runs to the end of the line, a '#'
// in it included: there are no comments at the end of a line.
enum class LineShape { nothing, keywordAlone, directive };

// Splits a trimmed, writable line in place: the keyword stays at its start,
// value points past the blanks that end it.
LineShape splitLine(char* line, char** value) {
    if (line[0] == '\0' || line[0] == '#')
        return LineShape::nothing;
    size_t keywordLength = strcspn(line, " \t");
    if (line[keywordLength] == '\0')
        return LineShape::keywordAlone;
    char* v = line + keywordLength;
    while (*v == ' ' || *v == '\t')
        *v++ = '\0';
    *value = v;
    return LineShape::directive;
}

} // namespace

// Warnings name the configuration file when it is known.
void parseConfigLine(LaunchConfig& config, const char* line, LineNumber lineNumber) {
    char* copy = trimCharacters(line, lineBlanks);
    char* value = nullptr;
    switch (splitLine(copy, &value)) {
    case LineShape::nothing:
        break;
    case LineShape::keywordAlone:
        if (config.configPath)
            fprintf(stderr, "[line #%" PRIu64 "][%s] is invalid! (in %s, line %" PRIu64 ")\n",
                    lineNumber, line, config.configPath, lineNumber);
        else
            fprintf(stderr, "[line #%" PRIu64 "][%s] is invalid!\n", lineNumber, line);
        break;
    case LineShape::directive:
        applyNamedDirective(config, copy, value, config.configPath, lineNumber);
        break;
    }
    free(copy);
}

bool configurationKeepsShellIntegration(const char* path) {
    bool switchedOff = false;
    bool read = forEachLine(path, [&](const char* line, LineNumber) {
        char* copy = trimCharacters(line, lineBlanks);
        char* value = nullptr;
        if (splitLine(copy, &value) == LineShape::directive &&
            directiveKindOf(copy) == AddVMOption && strcmp(value, noShellIntegrationOption) == 0)
            switchedOff = true;
        free(copy);
    });
    return read && !switchedOff;
}

bool readConfiguration(LaunchConfig& config, const char* path, int argc, char** argv,
                       const char* startingDir) {
    freeAll(config.vmOptions);
    applyDirective(config, SetJavaHome, "..\\..\\jdk");
    assignText(config.libraryPath, environmentValue("PATH"));
    assignString(&config.configPath, concatStrings(path));
    if (!forEachLine(path, [&](const char* line, LineNumber number) {
            parseConfigLine(config, line, number);
        }))
        return false;

    loadVmCatalogue(config, argc, argv);
    int32_t libraryPathSlot = config.vmOptions.count;
    append(config.vmOptions, libraryPathOption(config));
    append(config.vmOptions, concatStrings("-Dide.user.dir=", config.userHome));
    discoverProxy(config);
    addFerrantHomeNativePath(config);
    interpretCommandLine(config, argc, argv, startingDir);

    // Native code directories added after the option was first written (the
    // FERRANT_HOME one, "--AddNativeCodePath=") still reach the VM, at the
    // option's own place.
    assignString(&at(config.vmOptions, libraryPathSlot), libraryPathOption(config));
    return true;
}
