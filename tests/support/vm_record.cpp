#include "vm_record.h"

#include "test_support.h"

#include <cstdlib>

namespace {

// \xHH back to its byte.
std::string unescaped(const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        // Both digits must lie within the field, hence i + 3; a cut-off escape stays as it stands.
        // For "\x41" the byte 0x41 is added and i skips three characters, the loop's own step
        // being the fourth.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] == 'x') {
            text += char(strtoul(field.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = line.find(separator, start);
        // At the last part end is npos, and substr cuts the huge count down to what is left. An
        // empty line thus gives one empty part, never none.
        parts.push_back(line.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

std::wstring javaStringOf(const std::string& recorded) {
    std::wstring units;
    const auto* bytes = reinterpret_cast<const unsigned char*>(recorded.data());
    for (size_t i = 0; i < recorded.size();) {
        unsigned char lead = bytes[i];
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload: 0xE2 has length 3, 0x7F >> 3 is 0x0F, which
        // leaves 2; with 0x82 and 0xAC following, the result is 0x20AC.
        unsigned long codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length && i + k < recorded.size(); ++k)
            codePoint = codePoint << 6 | (bytes[i + k] & 0x3F);
        // 0x1F600 becomes the pair 0xD83D, 0xDE00. A lone surrogate is below 0x10000 and passes
        // through the other branch as one unit.
        if (codePoint >= 0x10000) {
            units += wchar_t(0xD800 + ((codePoint - 0x10000) >> 10));
            units += wchar_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            units += wchar_t(codePoint);
        }
        i += length;
    }
    return units;
}

std::vector<std::wstring> javaStrings(const std::vector<std::string>& recorded) {
    std::vector<std::wstring> strings;
    for (const std::string& text : recorded)
        strings.push_back(javaStringOf(text));
    return strings;
}

std::vector<VmEvent> readVmRecord(const std::string& path) {
    std::vector<VmEvent> events;
    // The stand-in holds the record open while it runs; readFile allows
    // every sharing.
    std::string text = readFile(path);
    // A line without its LF is still being written.
    for (const std::string& line : split(text.substr(0, text.rfind('\n') + 1), '\n')) {
        std::vector<std::string> parts = split(line, '\t');
        // Also drops the single empty line that split gives for an empty record.
        if (parts.size() < 3)
            continue;
        VmEvent event;
        event.pid = strtoul(parts[0].c_str(), nullptr, 10);
        event.tid = strtoul(parts[1].c_str(), nullptr, 10);
        // Unescaping after the split keeps a tab written as \x09 inside its field.
        event.name = unescaped(parts[2]);
        for (size_t i = 3; i < parts.size(); ++i)
            event.fields.push_back(unescaped(parts[i]));
        events.push_back(event);
    }
    return events;
}

std::string eventText(const VmEvent& event) {
    std::string text = event.name;
    for (const std::string& field : event.fields)
        text += " " + field;
    return text;
}

std::vector<std::string> eventTexts(const std::vector<VmEvent>& events) {
    std::vector<std::string> texts;
    for (const VmEvent& event : events)
        texts.push_back(eventText(event));
    return texts;
}

std::vector<VmEvent> eventsOf(const std::vector<VmEvent>& events, unsigned long pid) {
    std::vector<VmEvent> own;
    for (const VmEvent& event : events)
        if (event.pid == pid)
            own.push_back(event);
    return own;
}

const VmEvent* firstEvent(const std::vector<VmEvent>& events, const std::string& name) {
    for (const VmEvent& event : events)
        if (event.name == name)
            return &event;
    return nullptr;
}

bool createdVm(const std::vector<VmEvent>& events, unsigned long pid) {
    // The filtered copy lives only until the end of this statement, so the pointer is compared
    // here and must not be returned.
    return firstEvent(eventsOf(events, pid), "JNI_CreateJavaVM") != nullptr;
}

std::vector<const VmEvent*> eventsNamed(const std::vector<VmEvent>& events,
                                        const std::string& name) {
    std::vector<const VmEvent*> named;
    for (const VmEvent& event : events)
        if (event.name == name)
            named.push_back(&event);
    return named;
}

std::vector<std::string> vmOptions(const std::vector<VmEvent>& events) {
    std::vector<std::string> options;
    for (const VmEvent* option : eventsNamed(events, "option"))
        if (option->fields.size() >= 2)
            options.push_back(option->fields[1]);
    return options;
}

const VmEvent* staticCall(const std::vector<VmEvent>& events, const std::string& method) {
    // The temporary list holds pointers into events, so the result stays valid after the list is
    // gone.
    for (const VmEvent* call : eventsNamed(events, "CallStaticVoidMethod"))
        if (call->fields.size() >= 2 && call->fields[1] == method)
            return call;
    return nullptr;
}

std::vector<std::string> callArguments(const VmEvent& call) {
    // class, method, signature, then the argument's form and its texts.
    if (call.fields.size() < 4 || call.fields[3] == "null")
        return {};
    // With exactly four fields the range is empty, as for a String[] without elements.
    return std::vector<std::string>(call.fields.begin() + 4, call.fields.end());
}

std::vector<std::string> vmMainArguments(const std::vector<VmEvent>& events) {
    const VmEvent* call = staticCall(events, "main");
    // No call and a call without arguments both give an empty list; staticCall tells them apart.
    return call ? callArguments(*call) : std::vector<std::string>();
}
