#include "command_lines.h"

#include "allocation.h"
#include "ansi_text.h"
#include "text.h"
#include "text_buffer.h"

#include <cstdlib>
#include <cstring>

// The C run time splits a command line at blanks and tabs outside double
// quotes. Backslashes are literal unless they precede a double quote: 2n of
// them and a quote give n and open or close a quoted part, 2n+1 and a quote
// give n and a literal quote. So an argument that is empty or holds a blank,
// a tab or a quote goes in quotes, with the backslashes before each quote
// and before the closing quote doubled. The run time splits by character: the
// '\' that ends a double-byte character is no backslash.
char* quoteArgument(const char* argument) {
    if (*argument && !strpbrk(argument, " \t\n\v\""))
        return concatStrings(argument);
    TextBuffer quoted;
    appendText(quoted, "\"");
    size_t backslashes = 0;
    for (const char* p = argument; *p; p = nextCharacter(p)) {
        size_t length = characterLength(p);
        if (length == 1 && *p == '\\') {
            ++backslashes;
            continue;
        }
        size_t escapes = *p == '"' ? backslashes * 2 + 1 : backslashes;
        for (size_t i = 0; i < escapes; ++i)
            appendText(quoted, "\\");
        appendBytes(quoted, p, length);
        backslashes = 0;
    }
    for (size_t i = 0; i < backslashes * 2; ++i)
        appendText(quoted, "\\");
    appendText(quoted, "\"");
    return takeText(quoted);
}

char** restartArguments(char** args, const char* startingDir) {
    size_t count = 0;
    while (args[count])
        ++count;
    char** quoted = static_cast<char**>(allocateMemory((count + 2) * sizeof(char*)));
    size_t next = 0;
    quoted[next++] = concatStrings(args[0]);
    if (!isNullOrEmpty(startingDir)) {
        char* option = concatStrings("-startingcwd:", startingDir);
        quoted[next++] = quoteArgument(option);
        free(option);
    }
    for (size_t i = 1; i < count; ++i)
        quoted[next++] = quoteArgument(args[i]);
    quoted[next] = nullptr;
    return quoted;
}

void freeArgumentVector(char** args) {
    for (char** entry = args; *entry; ++entry)
        free(*entry);
    free(args);
}

char* updateCommandLine(int argc, char** argv, const char* updateMainClass) {
    TextBuffer line;
    appendText(line, "\"");
    appendText(line, argv[0]);
    appendText(line, "\" ");
    for (int i = 1; i < argc; ++i) {
        char* quoted = quoteArgument(argv[i]);
        appendText(line, quoted);
        appendText(line, " ");
        free(quoted);
    }
    appendText(line, "-update ");
    char* option = concatStrings("--SetMainClass=", updateMainClass);
    char* quoted = quoteArgument(option);
    appendText(line, quoted);
    free(quoted);
    free(option);
    return takeText(line);
}
