#include "java_home.h"

#include "file_calls.h"
#include "file_system.h"
#include "text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The file is read in chunks of at most 1023 bytes: a line with its line
// ending, or the first 1023 bytes of a longer line, whose rest follows in
// further chunks. Bytes pass unchanged, NUL bytes included; a terminator
// follows each chunk.
const size_t chunkSize = 1023;

size_t readChunk(FILE* file, char* chunk) {
    size_t length = 0;
    int c;
    while (length < chunkSize && (c = fileCalls.readChar(file)) != EOF) {
        chunk[length++] = char(c);
        if (c == '\n')
            break;
    }
    chunk[length] = '\0';
    return length;
}

bool endsLine(const char* chunk, size_t length) {
    return length > 0 && chunk[length - 1] == '\n';
}

// Where the chunk's line ending starts: its first CR or LF, else its end.
size_t lineEndingStart(const char* chunk, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (chunk[i] == '\r' || chunk[i] == '\n')
            return i;
    return length;
}

struct LineStart {
    bool isJavaHomeLine;
    bool commented;
};

// Leading blanks, tabs and '#' are skipped; a '#' among them comments the
// line out. The keyword must be followed by a blank, a tab, a line ending or
// the end of the chunk: "SetJavaHomeX" is another word.
LineStart classify(const char* chunk, size_t length) {
    LineStart start = {false, false};
    size_t i = 0;
    for (; i < length && (chunk[i] == ' ' || chunk[i] == '\t' || chunk[i] == '#'); ++i)
        if (chunk[i] == '#')
            start.commented = true;
    const char* keyword = "setjavahome";
    if (!startsWithIgnoreCase(chunk + i, keyword))
        return start;
    size_t after = i + strlen(keyword);
    char next = chunk[after];
    start.isJavaHomeLine =
        after == length || next == ' ' || next == '\t' || next == '\r' || next == '\n';
    return start;
}

enum class LineAction { copy, replace, drop };

class WorkFile {
  public:
    explicit WorkFile(FILE* file) : file_(file) {}
    void write(const char* bytes, size_t n) {
        if (ok_ && n > 0 && fileCalls.write(bytes, 1, n, file_) != n)
            ok_ = false;
    }
    void write(const char* text) { write(text, strlen(text)); }
    // Everything written reaches the disk before the file is closed.
    bool close() {
        bool flushed = ok_ && flushToDisk(file_);
        return fileCalls.close(file_) == 0 && flushed;
    }

  private:
    FILE* file_;
    bool ok_ = true;
};

} // namespace

// The first SetJavaHome line, active or commented out, becomes the new one;
// later active ones go, later commented ones stay. A file without one gets
// the line at its end. The work file replaces the file only when complete,
// in one step; on failure the file is unchanged and the work file stays.
bool rewriteJavaHome(const char* javaHome, const char* path) {
    char* workPath = concatStrings(path, "_bak");
    FILE* input = fileCalls.open(path, "rb");
    FILE* output = fileCalls.open(workPath, "wb");
    if (!output || !input) {
        if (input)
            fileCalls.close(input);
        if (output) {
            fileCalls.close(output);
            fileCalls.remove(workPath);
        }
        free(workPath);
        return false;
    }

    WorkFile work(output);
    char chunk[chunkSize + 1];
    bool replaced = false;
    bool lineStart = true;
    LineAction action = LineAction::copy;
    for (size_t length; (length = readChunk(input, chunk)) > 0;) {
        // A chunk that continues a long line belongs to that line's decision.
        if (lineStart) {
            LineStart start = classify(chunk, length);
            action = LineAction::copy;
            if (start.isJavaHomeLine && !replaced) {
                action = LineAction::replace;
                replaced = true;
                work.write("SetJavaHome ");
                work.write(javaHome);
            } else if (start.isJavaHomeLine && !start.commented) {
                action = LineAction::drop;
            }
        }
        if (action == LineAction::copy) {
            work.write(chunk, length);
        } else if (action == LineAction::replace) {
            size_t ending = lineEndingStart(chunk, length);
            work.write(chunk + ending, length - ending);
        }
        lineStart = endsLine(chunk, length);
    }
    if (!replaced) {
        work.write("\r\nSetJavaHome ");
        work.write(javaHome);
        work.write("\r\n");
    }
    bool readOk = !fileCalls.failed(input);
    fileCalls.close(input);
    bool written = work.close() && readOk;
    bool done = written && replaceFile(workPath, path);
    free(workPath);
    return done;
}
