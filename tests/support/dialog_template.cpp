/*
 * Reads a dialog resource out of an executable that is mapped as data, and checks whether a
 * resource is present. The public reader finds the resource and hands its bytes to a parser, which
 * walks them as 16-bit words through one shared cursor. Every read advances that cursor, so fields
 * must be read in exactly the order in which the template stores them. A read past the end yields
 * zero or a shortened text, so the parser checks for room before each fixed-size block.
 */
#include "dialog_template.h"

#include "win.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Walks the 16-bit words of a template.
struct WordReader {
    const uint16_t* at;
    const uint16_t* end;

    // The first test matters because skipping creation data can move the cursor past the end; the
    // negative distance would otherwise convert to a huge size_t.
    bool has(size_t count) const { return at <= end && size_t(end - at) >= count; }
    uint16_t word() { return has(1) ? *at++ : 0; }
    unsigned long dword() {
        unsigned long low = word();
        return low | static_cast<unsigned long>(word()) << 16;
    }
    int signedWord() { return int16_t(word()); }

    // A NUL-terminated UTF-16 text, as ANSI.
    std::string text() {
        const uint16_t* start = at;
        while (has(1) && *at)
            ++at;
        std::wstring wide(start, at);
        // Steps over the terminator; at the end of the data it moves nothing.
        word();
        if (wide.empty())
            return std::string();
        // The length is passed explicitly, so the count leaves out a terminator and the string
        // gets exactly the converted bytes.
        int length = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
        std::string narrow(length, '\0');
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), &narrow[0], length, nullptr,
                            nullptr);
        return narrow;
    }

    // A text or 0xFFFF followed by an ordinal, written as "#<ordinal>".
    std::string textOrOrdinal() {
        if (has(2) && *at == 0xFFFF) {
            ++at;
            return "#" + std::to_string(word());
        }
        return text();
    }

    // Alignment counts from the template's start, not from the address in memory: at byte offset
    // 26 one word is skipped to reach 28.
    void alignToDword(const void* base) {
        while (at < end && (reinterpret_cast<const char*>(at) - static_cast<const char*>(base)) % 4)
            ++at;
    }
};

// Expects the "#<ordinal>" form of textOrOrdinal: "#128" is 0x80 and gives "Button", "#133" is
// 0x85 and gives "ComboBox". Other names and numbers come back unchanged.
std::string predefinedClassName(const std::string& name) {
    static const char* const names[] = {"Button",  "Edit",      "Static",
                                        "ListBox", "ScrollBar", "ComboBox"};
    if (name.size() > 1 && name[0] == '#') {
        int atom = atoi(name.c_str() + 1);
        if (atom >= 0x80 && atom <= 0x85)
            return names[atom - 0x80];
    }
    return name;
}

// The header of DLGTEMPLATEEX: version 1, then 0xFFFF, then the help id and
// the styles in the other order than DLGTEMPLATE's.
bool isExtended(const WordReader& reader) {
    return reader.has(2) && reader.at[0] == 1 && reader.at[1] == 0xFFFF;
}

// On false, dialog may already hold the header and the items read so far.
bool parseTemplate(const void* data, size_t size, DialogTemplate& dialog) {
    WordReader reader = {static_cast<const uint16_t*>(data),
                         static_cast<const uint16_t*>(data) + size / 2};
    dialog.extended = isExtended(reader);
    // Words up to the height: 2 + 6 + 1 + 4 = 13 when extended, 4 + 1 + 4 = 9 otherwise.
    if (!reader.has(dialog.extended ? 13 : 9))
        return false;
    if (dialog.extended) {
        reader.at += 2;
        dialog.helpId = reader.dword();
        dialog.extendedStyle = reader.dword();
        dialog.style = reader.dword();
    } else {
        dialog.style = reader.dword();
        dialog.extendedStyle = reader.dword();
    }
    int count = reader.word();
    dialog.x = reader.signedWord();
    dialog.y = reader.signedWord();
    dialog.width = reader.signedWord();
    dialog.height = reader.signedWord();
    dialog.menu = reader.textOrOrdinal();
    dialog.className = reader.textOrOrdinal();
    dialog.caption = reader.text();
    // The font fields are present only with this style bit; reading them without it would take the
    // first item's words.
    if (dialog.style & DS_SETFONT) {
        dialog.fontPoints = reader.word();
        if (dialog.extended) {
            dialog.fontWeight = reader.word();
            uint16_t italicAndCharset = reader.word();
            // The low byte is the italic flag, the high byte the character set: 0x0201 gives 1 and
            // 2.
            dialog.fontItalic = italicAndCharset & 0xFF;
            dialog.fontCharset = italicAndCharset >> 8;
        }
        dialog.fontName = reader.text();
    }
    for (int i = 0; i < count; ++i) {
        reader.alignToDword(data);
        // An extended item's fixed part is 6 + 4 + 2 words, the last two its 32-bit id; a plain
        // one has 4 + 4 + 1.
        if (!reader.has(dialog.extended ? 12 : 9))
            return false;
        DialogItem item;
        if (dialog.extended) {
            item.helpId = reader.dword();
            item.extendedStyle = reader.dword();
            item.style = reader.dword();
        } else {
            item.style = reader.dword();
            item.extendedStyle = reader.dword();
        }
        item.x = reader.signedWord();
        item.y = reader.signedWord();
        item.width = reader.signedWord();
        item.height = reader.signedWord();
        // A 32-bit id in an extended item; its low word is the control's id.
        item.id = dialog.extended ? int16_t(reader.dword() & 0xFFFF) : reader.signedWord();
        item.className = predefinedClassName(reader.textOrOrdinal());
        item.text = reader.textOrOrdinal();
        // The size is in bytes and is rounded up to whole words, so 3 bytes skip 2 words.
        reader.at += (reader.word() + 1) / 2; // creation data
        dialog.items.push_back(item);
    }
    return true;
}

} // namespace

bool readDialogTemplate(const std::string& module, int id, DialogTemplate& dialog) {
    HMODULE file = LoadLibraryExA(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!file)
        return false;
    bool parsed = false;
    HRSRC found = FindResourceA(file, MAKEINTRESOURCEA(id), RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(file, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    // The data lies in the module's mapping, so parsing must finish before FreeLibrary.
    if (data)
        parsed = parseTemplate(data, SizeofResource(file, found), dialog);
    FreeLibrary(file);
    return parsed;
}

bool hasResource(const std::string& module, const char* type, int id) {
    HMODULE file = LoadLibraryExA(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!file)
        return false;
    bool found = FindResourceA(file, MAKEINTRESOURCEA(id), type) != nullptr;
    FreeLibrary(file);
    return found;
}
