// The text helpers, TextBuffer and StringArray against std::string and
// std::vector models. The input is a program: each step picks an operation
// and its operands; one kind of step runs the helpers on well-formed text in
// 932, against a model that splits it into characters. Sizes and indexes stay small and
// non-negative: a negative one stops the launcher with an assertion by design.
#include "code_page_932.h"
#include "config_model.h"
#include "harness.h"

#include "allocation.h"
#include "ansi_text.h"
#include "messages.h"
#include "string_array.h"
#include "text.h"
#include "text_buffer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>

namespace {

// Highest index that a step passes to at(). Since at() extends the array up to the index it is
// given, this also limits how many null entries one step can add.
const int32_t maxIndex = 300;

// The characters of a well-formed 932 text; none for another text.
std::optional<std::vector<std::string>> characters932(const std::string& t) {
    // An empty text is well-formed and gives an empty vector, which is not the same as nullopt.
    // The bytes 95 5C 61 give two characters, 95 5C and "a".
    std::vector<std::string> characters;
    for (size_t i = 0; i < t.size(); ++i) {
        if (!isLead932(t[i])) {
            characters.push_back(t.substr(i, 1));
            continue;
        }
        // A lead byte at the very end, or one followed by a byte that cannot be a second byte,
        // makes the whole text ill-formed.
        if (i + 1 >= t.size() || !isSecond932(t[i + 1]))
            return std::nullopt;
        // substr gets the old i. The increment here steps over the second byte, and the loop's own
        // increment moves on to the next character.
        characters.push_back(t.substr(i++, 2));
    }
    return characters;
}

std::string joined(const std::vector<std::string>& characters) {
    std::string t;
    for (const std::string& c : characters)
        t += c;
    return t;
}

// ASCII case folded in single-byte characters only.
std::string folded(const std::vector<std::string>& characters) {
    // Double-byte characters are left alone because a second byte can have the value of a letter:
    // 83 41 and 83 61 are different characters, though 41 and 61 are 'A' and 'a'.
    std::vector<std::string> copy = characters;
    for (std::string& c : copy)
        if (c.size() == 1)
            c = lowerCase(c);
    return joined(copy);
}
const int32_t maxEntries = 2000;

// Counts down the allocations that still succeed; -1 lets all of them.
int allocationsLeft = -1;
// Stands in for realloc behind memoryAllocator. On a refusal the old block is neither freed nor
// changed, as with realloc, so the caller still owns it. Once the count is 0 each call fails until
// someone sets allocationsLeft again; -1 passes both tests and is not counted down.
void* failingAllocator(void* block, size_t size) {
    if (allocationsLeft == 0)
        return nullptr;
    if (allocationsLeft > 0)
        --allocationsLeft;
    return realloc(block, size);
}

// What a C function sees of a std::string.
std::string asText(const std::string& t) {
    // Without a NUL, find gives npos and substr returns the whole text. "ab\0cd" becomes "ab".
    return t.substr(0, t.find('\0'));
}

// Keeps each real object beside its model. A step draws its operands, applies one operation to
// both and compares them; the array and the buffer live on from step to step. The order of the
// draws decides what the input bytes mean, so changing it gives saved inputs another meaning.
// There is no destructor here: whoever creates a Programme must release array and buffer.
struct Programme {
    FuzzedDataProvider& in;
    StringArray array;
    // nullopt stands for a null entry, such as one that at() added and nobody assigned; it differs
    // from an empty text.
    std::vector<std::optional<std::string>> arrayModel;
    TextBuffer buffer;
    // nullopt means that the buffer holds no text at all, which textOf tells apart from an empty
    // one.
    std::optional<std::string> bufferModel;

    std::string text() { return asText(in.ConsumeRandomLengthString(64)); }
    // Gives null for one value in eight. When the input is used up the range yields its low end,
    // 0, so the result is then null as well.
    std::optional<std::string> maybeText() {
        if (in.ConsumeIntegralInRange<int>(0, 7) == 0)
            return std::nullopt;
        return text();
    }
    char character() { return in.ConsumeIntegral<char>(); }

    // Texts of ASCII and double-byte characters whose second byte is often
    // '\\' or a letter.
    std::string doubleByteText() {
        // 83 41 and 83 61 differ just as 'A' and 'a' do, which catches folding by bytes; 95 5C and
        // 83 5C end in the value of a backslash. The index range below, 0 to 11, must match the
        // number of pieces.
        static const char* const pieces[] = {"\x95\\", "\x83\\", "\x83\x41", "\x83\x61",
                                             "\x83w",  "\\",     "/",        ":",
                                             "a",      "A",      "w.exe",    " "};
        std::string t;
        // The single characters are arbitrary bytes, so a lone lead byte can make the text
        // ill-formed, and a NUL cuts it short in asText.
        for (int n = in.ConsumeIntegralInRange<int>(0, 12); n > 0; --n)
            t += in.ConsumeBool() ? std::string(pieces[in.ConsumeIntegralInRange<size_t>(0, 11)])
                                  : std::string(1, character());
        return asText(t);
    }

    // The helpers that look for a character or fold case, in 932: the
    // second byte of a character is never one of their ASCII characters.
    void doubleByteStep() {
        std::string t = doubleByteText();
        // Taking u from t in half of the cases makes texts that differ in case alone common; two
        // independent texts would seldom match.
        std::string u = in.ConsumeBool() ? doubleByteText() : lowerCase(t);
        char c = in.ConsumeBool() ? '\\' : character();
        std::optional<std::vector<std::string>> chars = characters932(t);
        std::optional<std::vector<std::string>> uChars = characters932(u);
        // Ill-formed texts have no model. This return comes before the code page is switched, so
        // there is nothing to restore.
        if (!chars || !uChars)
            return;
        // The lead byte ranges are shared state. They must be set back to nullptr at the end of
        // the step, because the other text steps compare with single-byte models.
        setLeadByteRanges(leadBytes932);
        // The name starts behind the last separator that is a character of its own. For the bytes
        // 95 5C 61 5C 62 the offsets run 2, 3, 4, 5 and nameStart becomes 4; the 5C at index 1
        // belongs to the first character and does not count.
        size_t nameStart = 0, offset = 0;
        for (const std::string& ch : *chars) {
            offset += ch.size();
            if (ch == "\\" || ch == "/" || ch == ":")
                nameStart = offset;
        }
        CHECK(fileNameStart(t.c_str()) == nameStart, "932 fileNameStart of [" + t + "]");
        // An empty text counts as ending with its terminator, so only '\0' matches there. A
        // double-byte last character equals no single c, even when its second byte does.
        bool ends = chars->empty() ? c == '\0' : chars->back() == std::string(1, c);
        CHECK(endsWithChar(t.c_str(), c) == ends, "932 endsWithChar of [" + t + "]");
        // For the bytes 95 5C 5C and a backslash, just the last byte goes. Stripping by bytes
        // would take both and leave a lone lead byte.
        std::vector<std::string> stripped = *chars;
        while (!stripped.empty() && stripped.back() == std::string(1, c))
            stripped.pop_back();
        // stripTrailingChar works in place, so it needs a writable copy with its own terminator.
        std::vector<char> copy(t.begin(), t.end());
        copy.push_back('\0');
        CHECK(joined(stripped) == stripTrailingChar(copy.data(), c),
              "932 stripTrailingChar of [" + t + "]");
        std::vector<std::string> replaced = *chars;
        for (std::string& ch : replaced)
            if (ch == std::string(1, c))
                ch = "/";
        if (c != '\0') {
            char* got = copyReplacingChar(t.c_str(), c, '/');
            CHECK(joined(replaced) == got, "932 copyReplacingChar of [" + t + "]");
            free(got);
        }
        char* lower = copyLowerCase(t.c_str());
        CHECK(folded(*chars) == lower, "932 copyLowerCase of [" + t + "]");
        free(lower);
        bool same = folded(*chars) == folded(*uChars);
        CHECK(equalsIgnoreCase(t.c_str(), u.c_str()) == same,
              "932 equalsIgnoreCase [" + t + "] [" + u + "]");
        // The size test has to come first: without it, begin() plus the length of u could run past
        // the end of the vector.
        bool prefix =
            uChars->size() <= chars->size() &&
            folded(std::vector<std::string>(chars->begin(), chars->begin() + uChars->size())) ==
                folded(*uChars);
        CHECK(startsWithIgnoreCase(t.c_str(), u.c_str()) == prefix,
              "932 startsWithIgnoreCase [" + t + "] [" + u + "]");
        // Compares whole characters from the end. The text 95 5C does not end with a backslash
        // here, though its last byte has that value.
        bool suffix = uChars->size() <= chars->size() &&
                      folded(std::vector<std::string>(chars->end() - uChars->size(),
                                                      chars->end())) == folded(*uChars);
        CHECK(endsWithIgnoreCase(t.c_str(), u.c_str()) == suffix,
              "932 endsWithIgnoreCase [" + t + "] [" + u + "]");
        setLeadByteRanges(nullptr);
    }

    void checkArray(const char* step) {
        // The counts are compared before the loop, which indexes the model by the array's count.
        CHECK(array.count == int32_t(arrayModel.size()),
              std::string(step) + ": count " + std::to_string(array.count) + ", want " +
                  std::to_string(arrayModel.size()));
        entriesOf(array); // the array's own invariants
        for (int32_t i = 0; i < array.count; ++i)
            CHECK(textOf(array.data[i]) == arrayModel[i],
                  std::string(step) + ": entry " + std::to_string(i) + " is " +
                      shown(textOf(array.data[i])) + ", want " + shown(arrayModel[i]));
    }

    void checkBuffer(const char* step) {
        CHECK(textOf(buffer) == bufferModel, std::string(step) + ": buffer " +
                                                 shown(textOf(buffer)) + ", want " +
                                                 shown(bufferModel));
    }

    void arrayStep() {
        switch (in.ConsumeIntegralInRange<int>(0, 4)) {
        case 0:
            if (array.count < maxEntries) {
                std::string t = text();
                // The array takes over the strdup copy; nothing in this step frees it.
                append(array, strdup(t.c_str()));
                arrayModel.push_back(t);
            }
            break;
        case 1: {
            int32_t i = in.ConsumeIntegralInRange<int32_t>(0, maxIndex);
            // Reading also extends the array: index 5 in an array of two entries leaves a count of
            // 6 with entries 2 to 5 null. The model is resized in the same way, and never made
            // shorter.
            char* entry = at(array, i);
            if (size_t(i) >= arrayModel.size())
                arrayModel.resize(i + 1);
            CHECK(textOf(entry) == arrayModel[i], "at() read a wrong entry");
            break;
        }
        case 2: {
            int32_t i = in.ConsumeIntegralInRange<int32_t>(0, maxIndex);
            std::string t = text();
            assignString(&at(array, i), strdup(t.c_str()));
            if (size_t(i) >= arrayModel.size())
                arrayModel.resize(i + 1);
            arrayModel[i] = t;
            break;
        }
        case 3: {
            // The request may be below the present capacity, which must then not shrink. The
            // entries and the count must stay as they are, as checkArray confirms afterwards.
            int32_t n = in.ConsumeIntegralInRange<int32_t>(0, maxIndex * 2);
            int32_t before = array.capacity;
            reserve(array, n);
            CHECK(array.capacity >= n && array.capacity >= before, "reserve made too little room");
            break;
        }
        case 4:
            freeAll(array);
            arrayModel.clear();
            CHECK(array.data == nullptr && array.capacity == 0, "freeAll kept the block");
            break;
        }
        checkArray("array step");
    }

    void bufferStep() {
        switch (in.ConsumeIntegralInRange<int>(0, 4)) {
        case 0: {
            std::string bytes = in.ConsumeRandomLengthString(200);
            appendBytes(buffer, bytes.data(), bytes.size());
            // The bytes may include NULs, so they are passed with a length. Appending zero bytes
            // to a buffer without text turns it into an empty text.
            bufferModel = bufferModel.value_or("") + bytes;
            break;
        }
        case 1: {
            std::optional<std::string> t = maybeText();
            // A null text changes nothing, and a buffer without text stays without one; an empty
            // text makes it an empty text.
            appendText(buffer, t ? t->c_str() : nullptr);
            if (t)
                bufferModel = bufferModel.value_or("") + *t;
            break;
        }
        case 2: {
            std::optional<std::string> t = maybeText();
            assignText(buffer, t ? strdup(t->c_str()) : nullptr);
            bufferModel = t;
            break;
        }
        case 3: {
            // The caller owns the block it gets, and the buffer is left without text. A buffer
            // that held none still hands over an empty string, not null. memcmp and the terminator
            // check are used because the text may contain NULs.
            char* taken = takeText(buffer);
            std::string want = bufferModel.value_or("");
            CHECK(memcmp(taken, want.data(), want.size()) == 0 && taken[want.size()] == '\0',
                  "takeText handed over a wrong text");
            free(taken);
            bufferModel.reset();
            break;
        }
        case 4:
            freeText(buffer);
            bufferModel.reset();
            break;
        }
        checkBuffer("buffer step");
    }

    void textStep() {
        switch (in.ConsumeIntegralInRange<int>(0, 14)) {
        case 0: {
            std::optional<std::string> pieces[5];
            std::string want;
            for (auto& piece : pieces) {
                piece = maybeText();
                want += piece.value_or("");
            }
            // The parameter must be a reference: the pointer returned by c_str() would dangle if
            // it came from a copy made for the call.
            auto arg = [](const std::optional<std::string>& p) { return p ? p->c_str() : nullptr; };
            char* got = concatStrings(arg(pieces[0]), arg(pieces[1]), arg(pieces[2]),
                                      arg(pieces[3]), arg(pieces[4]));
            CHECK(want == got, "concatStrings gave [" + std::string(got) + "]");
            free(got);
            break;
        }
        case 1: {
            std::optional<std::string> t = maybeText();
            // Goes beyond the 64 bytes a text can have, so prefixes longer than the text come up
            // too. A null text must give an empty string.
            size_t n = in.ConsumeIntegralInRange<size_t>(0, 100);
            char* got = copyPrefix(t ? t->c_str() : nullptr, n);
            CHECK(t.value_or("").substr(0, n) == got, "copyPrefix gave [" + std::string(got) + "]");
            free(got);
            break;
        }
        case 2: {
            std::optional<std::string> t = maybeText();
            std::string set = in.ConsumeBool() ? std::string(lineBlanks) : text();
            char* got = trimCharacters(t ? t->c_str() : nullptr, set.c_str());
            CHECK(textOf(got) == (t ? std::optional<std::string>(trimmed(*t, set)) : std::nullopt),
                  "trimCharacters of " + shown(t) + " by [" + set + "] gave " + shown(textOf(got)));
            free(got);
            break;
        }
        case 3: {
            std::string t = text();
            char c = character();
            std::string want = t;
            while (!want.empty() && want.back() == c)
                want.pop_back();
            char* copy = strdup(t.c_str());
            CHECK(stripTrailingChar(copy, c) == copy && want == copy, "stripTrailingChar");
            free(copy);
            break;
        }
        case 4: {
            std::optional<std::string> t = maybeText();
            char a = character(), b = character();
            char* got = copyReplacingChar(t ? t->c_str() : nullptr, a, b);
            std::optional<std::string> want;
            // When b is '\0' the replacement ends the text early: "abc" with 'b' replaced reads as
            // "a", hence asText.
            if (t)
                want = asText(replacedChars(*t, a, b));
            CHECK(textOf(got) == want, "copyReplacingChar gave " + shown(textOf(got)));
            free(got);
            break;
        }
        case 5: {
            std::string t = text();
            char* got = copyLowerCase(t.c_str());
            CHECK(lowerCase(t) == got, "copyLowerCase");
            free(got);
            break;
        }
        case 6: {
            // Drawn from the full range, including the lowest value, whose magnitude does not fit
            // in an int32_t.
            int32_t n = in.ConsumeIntegral<int32_t>();
            CHECK(std::to_string(n) == intToText(n), "intToText of " + std::to_string(n));
            break;
        }
        case 7: {
            std::string t = text();
            size_t want = t.find_last_of("\\/:");
            want = want == std::string::npos ? 0 : want + 1;
            CHECK(fileNameStart(t.c_str()) == want, "fileNameStart of [" + t + "]");
            break;
        }
        case 8: {
            std::optional<std::string> t = maybeText();
            std::string prefix = text();
            // An empty prefix matches every text except null. compare and substr both stop at the
            // end of a text shorter than the prefix.
            bool exact = t && t->compare(0, prefix.size(), prefix) == 0;
            bool folded = t && sameIgnoringCase(t->substr(0, prefix.size()), prefix);
            const char* tp = t ? t->c_str() : nullptr;
            CHECK(startsWith(tp, prefix.c_str()) == exact, "startsWith [" + prefix + "]");
            CHECK(startsWithIgnoreCase(tp, prefix.c_str()) == folded,
                  "startsWithIgnoreCase [" + prefix + "]");
            break;
        }
        case 9: {
            std::string a = text(), b = in.ConsumeBool() ? lowerCase(a) : text();
            CHECK(equalsIgnoreCase(a.c_str(), b.c_str()) == sameIgnoringCase(a, b),
                  "equalsIgnoreCase [" + a + "] [" + b + "]");
            break;
        }
        case 10: {
            std::optional<std::string> t = maybeText();
            char c = character();
            // Null and empty texts are treated alike: they end with '\0' and with nothing else.
            bool want = t && !t->empty() ? t->back() == c : c == '\0';
            CHECK(endsWithChar(t ? t->c_str() : nullptr, c) == want, "endsWithChar");
            CHECK(isNullOrEmpty(t ? t->c_str() : nullptr) == (!t || t->empty()), "isNullOrEmpty");
            break;
        }
        case 11: {
            // The scratch text may be an argument of the next join.
            std::string a = text(), b = text();
            // Neither result is freed here, as the scratch text stays with the helper. With "p"
            // and "q" the second join must give "pqpq\x", although both of its first arguments lie
            // in the text it is replacing.
            const char* first = concatScratch(a.c_str(), b.c_str());
            const char* second = concatScratch(first, first, "\\x");
            CHECK(a + b + a + b + "\\x" == second, "concatScratch over its own text");
            break;
        }
        case 12: {
            char* slot = strdup(text().c_str());
            char* same = slot;
            // Assigning a slot its own pointer must keep the block; freeing the old value first
            // would leave the slot dangling. The later assignment does replace the block, and
            // nothing here frees the old one, so assignString has to.
            CHECK(assignString(&slot, same) == same && slot == same, "assignString to itself");
            std::string t = text();
            assignString(&slot, strdup(t.c_str()));
            CHECK(t == slot, "assignString");
            free(slot);
            break;
        }
        case 13:
            failedAllocationStep();
            break;
        case 14:
            doubleByteStep();
            break;
        }
    }

    // An allocation that fails ends the launch with the out-of-memory
    // message, and leaves what it was to grow as it was.
    void failedAllocationStep() {
        int kind = in.ConsumeIntegralInRange<int>(0, 2);
        std::string t = text();
        size_t growth = in.ConsumeIntegralInRange<size_t>(0, 300);
        // Kinds 0 and 1 need a new block each time. An append needs one only when text, growth and
        // terminator exceed the capacity: 10 + 20 + 1 = 31 fits in 32, so that append must succeed
        // even though no allocation can.
        bool grows =
            kind != 2 || (textOf(buffer).value_or("").size() + growth + 1 > buffer.capacity);
        // Set only after the operands are drawn, and lifted before anything is checked, so that no
        // other step meets the failing allocator. The std::string in the lambda does not go
        // through memoryAllocator.
        allocationsLeft = 0;
        std::optional<int> ended = endedProcess([&] {
            if (kind == 0)
                free(concatStrings(t.c_str(), "x"));
            else if (kind == 1)
                free(copyLowerCase(t.c_str()));
            else
                appendBytes(buffer, std::string(growth, 'g').data(), growth);
        });
        allocationsLeft = -1;
        CHECK(ended == (grows ? std::optional<int>(msgOutOfMemory) : std::nullopt),
              "a failed allocation ended with " + (ended ? std::to_string(*ended) : "nothing"));
        // The model grows only if the append ran to its end. Otherwise checkBuffer compares with
        // the old text, which proves that the failed growth left it intact.
        if (!grows)
            bufferModel = bufferModel.value_or("") + std::string(growth, 'g');
        checkBuffer("failed allocation");
    }
};

} // namespace

// libFuzzer calls this once before the first input. The allocator stays in place for the whole run
// and passes calls on to realloc while allocationsLeft is -1.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    memoryAllocator = failingAllocator;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // All inputs run in one process, so flags set by an earlier input must not carry over.
    resetProcessFlags();
    FuzzedDataProvider in(data, size);
    Programme programme{in, {}, {}, {}, {}};
    // Ends when the input is used up, and after 200 steps at the latest, which bounds the time and
    // memory of a long input.
    for (int steps = 0; in.remaining_bytes() > 0 && steps < 200; ++steps) {
        switch (in.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            programme.arrayStep();
            break;
        case 1:
            programme.bufferStep();
            break;
        case 2:
            programme.textStep();
            break;
        }
    }
    // The models clean up after themselves, but the array's entries and the buffer's block are
    // released only by these calls.
    freeAll(programme.array);
    freeText(programme.buffer);
    return 0;
}
