#include "messages.h"

#include "process_flags.h"
#include "text.h"

#include <cstdlib>
#include <cstring>

namespace {

const char* const defaultTitle = "Ferrant Tavrin X7";

struct TitleRule {
    const char* fileName;
    const char* title;
};

// File names compared as whole lower-case texts, in this order.
const TitleRule titleTable[] = {
    {"kaln", "Ferrant Java Compiler X7"},    {"kaln.exe", "Ferrant Java Compiler X7"},
    {"kalnw", "Ferrant Java Compiler X7"},   {"kalnw.exe", "Ferrant Java Compiler X7"},
    {"sorvex", "Ferrant Sorvane X7"},        {"sorvex.exe", "Ferrant Sorvane X7"},
    {"qualix", "Ferrant Tavrin Audit X7"},   {"qualix.exe", "Ferrant Tavrin Audit X7"},
    {"gauvik", "Ferrant Tavrin Metrics X7"}, {"gauvik.exe", "Ferrant Tavrin Metrics X7"},
};

const char* chosenTitle = nullptr;

} // namespace

// The title is chosen on the first call and kept for the rest of the process,
// even when the saved arguments do not exist yet or any more.
const char* programTitle() {
    if (chosenTitle)
        return chosenTitle;
    chosenTitle = defaultTitle;
    if (!savedArgs || !savedArgs[0])
        return chosenTitle;
    char* lower = copyLowerCase(savedArgs[0]);
    const char* name = lower + fileNameStart(lower);
    for (const TitleRule& rule : titleTable) {
        if (strcmp(name, rule.fileName) == 0) {
            chosenTitle = rule.title;
            break;
        }
    }
    free(lower);
    return chosenTitle;
}
