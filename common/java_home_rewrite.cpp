#include "java_home.h"

#include "file_calls.h"
#include "file_system.h"
#include "text.h"
#include "text_buffer.h"
#include "unique_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int ctrlZ = 26;

// The file is taken line by line, each line with its line ending and of any
// length, bytes unchanged (NUL bytes too). The configuration reader stops at
// the first Ctrl-Z: so does the rewrite, and what follows is copied as it is.
struct Line {
    TextBuffer bytes;
    bool endsAtCtrlZ = false; // a Ctrl-Z was read; it and the rest follow
};

bool readLine(FILE* file, Line& line) {
    clearText(line.bytes);
    for (int c; (c = fileCalls.readChar(file)) != EOF;) {
        if (c == ctrlZ) {
            line.endsAtCtrlZ = true;
            break;
        }
        appendByte(line.bytes, char(c));
        if (c == '\n')
            break;
    }
    return line.bytes.length > 0;
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The line ending is the run of CR and LF at the line's end; a CR inside the
// line belongs to the line, as the reader takes it.
size_t lineEndingStart(const char* line, size_t length) {
    while (length > 0 && isLineEnd(line[length - 1]))
        --length;
    return length;
}

struct LineStart {
    bool isJavaHomeLine;
    bool commented;
};

// Leading blanks, tabs, CRs (which the reader trims) and '#' are skipped; a
// '#' among them comments the line out. The keyword must be followed by a
// blank, a tab, a line ending or the end of the line: "SetJavaHomeX" is
// another word.
LineStart classify(const char* line, size_t length) {
    LineStart start = {false, false};
    size_t i = 0;
    for (; i < length && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '#');
         ++i)
        if (line[i] == '#')
            start.commented = true;
    const char* keyword = "setjavahome";
    if (!startsWithIgnoreCase(line + i, keyword))
        return start;
    size_t after = i + strlen(keyword);
    char next = after < length ? line[after] : '\0';
    start.isJavaHomeLine = after == length || next == ' ' || next == '\t' || isLineEnd(next);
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
// the line at its end. The work file, "<path>_bak" or the next free name, is
// new: a link planted at the name is never written through. It replaces the
// file only when complete, in one step; on failure the file is unchanged and
// the work file stays.
bool rewriteJavaHome(const char* javaHome, const char* path) {
    FILE* input = fileCalls.open(path, "rb");
    if (!input)
        return false;
    char* stem = concatStrings(path, "_bak");
    char* workPath = nullptr;
    FILE* output = createUniqueFile(stem, "wb", &workPath);
    free(stem);
    if (!output) {
        fileCalls.close(input);
        return false;
    }

    WorkFile work(output);
    Line line;
    bool replaced = false;
    while (readLine(input, line)) {
        const char* bytes = line.bytes.text;
        size_t length = line.bytes.length;
        LineStart start = classify(bytes, length);
        if (start.isJavaHomeLine && !replaced) {
            replaced = true;
            work.write("SetJavaHome ");
            work.write(javaHome);
            size_t ending = lineEndingStart(bytes, length);
            work.write(bytes + ending, length - ending);
        } else if (!start.isJavaHomeLine || start.commented) {
            work.write(bytes, length);
        }
        if (line.endsAtCtrlZ)
            break;
    }
    if (!replaced) {
        work.write("\r\nSetJavaHome ");
        work.write(javaHome);
        work.write("\r\n");
    }
    // The Ctrl-Z and what follows it, which no reader sees, stay as they were.
    if (line.endsAtCtrlZ) {
        char byte = char(ctrlZ);
        work.write(&byte, 1);
        for (int c; (c = fileCalls.readChar(input)) != EOF;) {
            byte = char(c);
            work.write(&byte, 1);
        }
    }
    freeText(line.bytes);
    bool readOk = !fileCalls.failed(input);
    fileCalls.close(input);
    bool written = work.close() && readOk;
    bool done = written && replaceFile(workPath, path);
    free(workPath);
    return done;
}
