// Dialog resources as a program holds them: read from the executable's file,
// without running it.
#pragma once

#include <string>
#include <vector>

struct DialogItem {
    unsigned long helpId = 0; // extended templates only
    unsigned long style = 0;
    unsigned long extendedStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int id = 0;            // the 16-bit id read as signed: 0xFFFF is -1
    std::string className; // predefined classes stored as numbers come by name ("Button")
    std::string text;
};

struct DialogTemplate {
    bool extended = false; // DLGTEMPLATEEX (a DIALOGEX script) rather than DLGTEMPLATE
    unsigned long helpId = 0;
    unsigned long style = 0;
    unsigned long extendedStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::string menu;      // "" when none
    std::string className; // "" for the standard dialog class
    std::string caption;
    int fontPoints = 0;                                  // 0 without DS_SETFONT
    int fontWeight = 0, fontItalic = 0, fontCharset = 0; // extended templates only
    std::string fontName;
    std::vector<DialogItem> items;
};

// Loads the module as data and parses dialog resource id, in either template
// form. False when it is missing or malformed.
bool readDialogTemplate(const std::string& module, int id, DialogTemplate& dialog);

// Whether the module holds a resource of the type with the given number.
bool hasResource(const std::string& module, const char* type, int id);
