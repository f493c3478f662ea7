/*
 * Holds what the fuzz targets share: failing with a message, reclaiming blocks of a launcher that
 * would have ended, turning launcher containers into standard ones, and handling files. Recording
 * works as a pair: startRecordingBlocks clears the list and switches recording on, the allocator
 * hooks keep the list up to date, and stopRecordingBlocks switches it off and frees what is left
 * if asked. resetProcessFlags belongs before each input, because the flags are process-wide.
 */
#include "harness.h"

#include "process_flags.h"

#include <sanitizer/allocator_interface.h>
#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

// Also through the sanitizers' report channel: with -close_fd_mask the
// target's own stderr is closed, and libFuzzer's log is the one left.
void failCheck(const char* what, const char* file, int line, const std::string& detail) {
    std::string message = "==FUZZ CHECK FAILED== " + std::string(file) + ":" +
                          std::to_string(line) + ": " + what + "\n" + detail.substr(0, 3000);
    fprintf(stderr, "\n%s\n", message.c_str());
    fflush(stderr);
    __sanitizer_report_error_summary(message.c_str());
    abort();
}

namespace {

// Filled by the allocator's hooks, which must not allocate themselves. Only
// the fuzzing thread records: libFuzzer's own threads allocate meanwhile.
const size_t maxRecorded = 256;
const volatile void* recorded[maxRecorded];
size_t recordedCount = 0;
thread_local bool recording = false;
bool recordOverflowed = false;

void recordAllocation(const volatile void* block, size_t) {
    if (!recording)
        return;
    if (recordedCount == maxRecorded)
        recordOverflowed = true;
    else
        recorded[recordedCount++] = block;
}

void recordRelease(const volatile void* block) {
    if (!recording)
        return;
    for (size_t i = 0; i < recordedCount; ++i) {
        if (recorded[i] == block) {
            // Moves the last entry into the gap, as order does not matter: releasing B from A, B,
            // C leaves A, C. Blocks allocated before recording began are not found and change
            // nothing.
            recorded[i] = recorded[--recordedCount];
            return;
        }
    }
}

} // namespace

void startRecordingBlocks() {
    // The hooks are installed once, on the first call, and stay in place; the recording flag
    // decides whether they act. It is set last, after the list is cleared.
    static bool installed =
        __sanitizer_install_malloc_and_free_hooks(recordAllocation, recordRelease) != 0;
    CHECK(installed, "no allocator hooks");
    recordedCount = 0;
    recordOverflowed = false;
    recording = true;
}

void stopRecordingBlocks(bool reclaim) {
    // Recording stops first: otherwise each free below would run recordRelease, which shrinks and
    // reorders the list this loop walks.
    recording = false;
    // A block that did not fit in the list could not be reclaimed, so overflow is a failure even
    // when nothing is to be freed.
    CHECK(!recordOverflowed, "too many blocks to reclaim");
    if (reclaim)
        for (size_t i = 0; i < recordedCount; ++i)
            free(const_cast<void*>(recorded[i]));
    recordedCount = 0;
}

bool knownFault(const char* id) {
    static const std::string known = [] {
        const char* list = getenv("TAVI_FUZZ_KNOWN");
        // Commas at both ends let an id match only as a whole: with ab,c listed, the text ,ab,c,
        // holds ,c, but not ,a, in it. The variable is read once, on the first call.
        return "," + std::string(list ? list : "") + ",";
    }();
    return known.find("," + std::string(id) + ",") != std::string::npos;
}

void releaseLaunchConfig(LaunchConfig& config) {
    freeText(config.classPath);
    freeText(config.libraryPath);
    char** texts[] = {&config.javaHome,        &config.vmName,         &config.mainClass,
                      &config.userHome,        &config.configPath,     &config.ideConfigPath,
                      &config.updateMainClass, &config.updateClassPath};
    for (char** t : texts) {
        free(*t);
        *t = nullptr;
    }
    freeAll(config.vmOptions);
    freeAll(config.appArgs);
    // Goes over all slots, since free accepts the null of an unused one.
    for (int32_t i = 0; i < config.vmAliases.slotCount; ++i)
        free(config.vmAliases.slots[i]);
    free(config.vmAliases.slots);
    config.vmAliases = VmAliasTable();
}

std::vector<std::string> entriesOf(const StringArray& array) {
    CHECK(array.count >= 0 && array.count <= array.capacity, "count out of range");
    CHECK(array.capacity % 16 == 0, "capacity not a multiple of 16");
    CHECK((array.data == nullptr) == (array.capacity == 0), "block and capacity disagree");
    std::vector<std::string> entries;
    for (int32_t i = 0; i < array.count; ++i)
        entries.push_back(array.data[i] ? array.data[i] : "<none>");
    for (int32_t i = array.count; i < array.capacity; ++i)
        CHECK(array.data[i] == nullptr, "an entry past count is not none");
    return entries;
}

std::optional<std::string> textOf(const TextBuffer& buffer) {
    if (!buffer.text) {
        CHECK(buffer.length == 0 && buffer.capacity == 0, "absent text with a length");
        return std::nullopt;
    }
    // The length must be strictly below the capacity, as the terminator needs a byte: five
    // characters need a capacity of at least 6.
    CHECK(buffer.length < buffer.capacity, "no room for the terminator");
    CHECK(buffer.text[buffer.length] == '\0', "not terminated at its length");
    // Copies by length, so a NUL byte inside the text is kept and shows up in a comparison.
    return std::string(buffer.text, buffer.length);
}

std::optional<std::string> textOf(const char* t) {
    if (!t)
        return std::nullopt;
    return std::string(t);
}

std::string shown(const std::optional<std::string>& t) {
    return t ? "[" + *t + "]" : "<none>";
}

std::string shown(const std::vector<std::string>& entries) {
    std::string all = "{";
    for (const std::string& entry : entries)
        all += "[" + entry + "]";
    return all + "}";
}

namespace {

std::string scratch;

void removeScratch() {
    if (scratch.empty())
        return;
    if (DIR* dir = opendir(scratch.c_str())) {
        // Removes plain files only; a subdirectory would stay and make rmdir fail.
        while (dirent* entry = readdir(dir))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                unlink((scratch + "/" + entry->d_name).c_str());
        closedir(dir);
    }
    rmdir(scratch.c_str());
}

} // namespace

const std::string& scratchDirectory() {
    if (!scratch.empty())
        return scratch;
    // scripts/fuzz.sh points TMPDIR to memory and removes it after the run.
    const char* base = getenv("TMPDIR");
    if (!base || !*base)
        base = "/tmp";
    std::string templ = std::string(base) + "/tavi-fuzz-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, terminated copy.
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        perror("mkdtemp");
        abort();
    }
    scratch = name.data();
    atexit(removeScratch);
    return scratch;
}

void writeFile(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    CHECK(file, "cannot create " + path);
    CHECK(fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(), "short write");
    // Buffered bytes may reach the file only at the close, so its result counts too.
    CHECK(fclose(file) == 0, "close failed");
}

std::optional<std::string> readFile(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    // A file that cannot be opened gives none, an empty file an empty text.
    if (!file)
        return std::nullopt;
    std::string bytes;
    char block[65536];
    for (size_t n; (n = fread(block, 1, sizeof block, file)) > 0;)
        bytes.append(block, n);
    fclose(file);
    return bytes;
}

std::vector<std::string> splitAtNul(const uint8_t* data, size_t size) {
    // Starts with one field, so the result is never empty and n NUL bytes give n + 1 fields: a,
    // NUL, NUL, b gives "a", "" and "b".
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            fields.emplace_back();
        else
            fields.back() += char(data[i]);
    }
    return fields;
}

void resetProcessFlags() {
    noMessageBox = false;
    consoleAllocated = false;
    browsedForJava = false;
    windowedLauncher = false;
    hostCalls = HostCalls();
    fakePathExists = nullptr;
}
