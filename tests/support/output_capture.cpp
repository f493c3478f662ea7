#include "output_capture.h"

#include "test_support.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace {

// Sends one standard stream's descriptor to file for the time of action.
std::string captureStream(FILE* stream, const std::string& file,
                          const std::function<void()>& action) {
    // Binary mode: the file receives the bytes as written, "\n" unchanged.
    int descriptor =
        _open(file.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0)
        return "<cannot open " + file + ">";
    fflush(stream);
    int saved = _dup(_fileno(stream));
    if (saved < 0 || _dup2(descriptor, _fileno(stream)) != 0) {
        _close(descriptor);
        return "<cannot redirect the stream>";
    }
    _close(descriptor);
    action();
    fflush(stream);
    _dup2(saved, _fileno(stream));
    _close(saved);
    return readFile(file);
}

} // namespace

std::string captureStandardOutput(const std::string& file, const std::function<void()>& action) {
    return captureStream(stdout, file, action);
}

std::string captureStandardError(const std::string& file, const std::function<void()>& action) {
    return captureStream(stderr, file, action);
}
