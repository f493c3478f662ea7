// What every fuzz target shares: failing loudly, catching the by-design ends,
// releasing records, a scratch directory for files.
#pragma once

#include "host_world.h"
#include "launch_config.h"
#include "string_array.h"
#include "text_buffer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A broken invariant: says what and where, then aborts so that libFuzzer
// keeps the input.
[[noreturn]] void failCheck(const char* what, const char* file, int line,
                            const std::string& detail);
#define CHECK(condition, detail)                                                                   \
    do {                                                                                           \
        if (!(condition))                                                                          \
            failCheck(#condition, __FILE__, __LINE__, (detail));                                   \
    } while (0)

// Runs f; the exit code when the launcher would have ended the process.
template <typename F> std::optional<int> endedProcess(F&& f) {
    try {
        f();
    } catch (const ProcessEnded& ended) {
        return ended.exitCode;
    }
    return std::nullopt;
}

// Runs f like endedProcess. When the launcher would have ended, the blocks
// that f allocated and did not free are freed here, as the end of the
// process would have: libFuzzer stops checking inputs for leaks once a
// thousand of them leaked, even when every one was suppressed. Only for
// calls that keep nothing they allocated when they end.
void startRecordingBlocks();
void stopRecordingBlocks(bool reclaim);
template <typename F> std::optional<int> endedProcessReclaiming(F&& f) {
    startRecordingBlocks();
    std::optional<int> ended = endedProcess(f);
    stopRecordingBlocks(ended.has_value());
    return ended;
}

// Whether TAVI_FUZZ_KNOWN (ids separated by commas) lists the fault: a long
// run can then look past a fault already reported instead of stopping at it.
bool knownFault(const char* id);

// The record has no release of its own: a launcher frees it by ending.
void releaseLaunchConfig(LaunchConfig& config);

// The entries, after checking the array's own invariants.
std::vector<std::string> entriesOf(const StringArray& array);
std::optional<std::string> textOf(const TextBuffer& buffer);
std::optional<std::string> textOf(const char* t);
std::string shown(const std::optional<std::string>& t);
std::string shown(const std::vector<std::string>& entries);

// A directory of this process's own for files the targets write, in TMPDIR
// (else /tmp), removed at exit.
const std::string& scratchDirectory();
void writeFile(const std::string& path, const std::string& bytes);
std::optional<std::string> readFile(const std::string& path);

// The input's bytes split at NUL bytes.
std::vector<std::string> splitAtNul(const uint8_t* data, size_t size);

// Writable copies of the texts as a null-ended argv: the launcher's
// functions may change its entries. Neither copied nor moved, since the
// pointers point into the copies.
class ArgumentVector {
  public:
    explicit ArgumentVector(std::vector<std::string> texts) : texts_(std::move(texts)) {
        for (std::string& text : texts_)
            pointers_.push_back(&text[0]);
        pointers_.push_back(nullptr);
    }
    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;

    int count() const { return int(texts_.size()); }
    char** data() { return pointers_.data(); }
    const char* operator[](size_t i) const { return pointers_[i]; }

  private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

// Quiet defaults for the process-wide flags, so inputs do not affect each
// other through them.
void resetProcessFlags();
