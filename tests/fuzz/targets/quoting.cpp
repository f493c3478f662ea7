// The restart and update command lines as a round trip. Input: arguments
// separated by NUL bytes; the first is the program's full path, which holds
// no double quote (a default when it does or is empty). Each command line is
// split again by the C run time's rules, written here, and must give back
// the arguments. Every input runs in a single-byte code page and, when its
// texts are well-formed there, in 932, whose second bytes include '\'.
#include "code_page_932.h"
#include "harness.h"

#include "ansi_text.h"
#include "command_lines.h"

#include <cstdlib>
#include <cstring>

namespace {

const char* const defaultProgram = "C:\\Program Files\\Tavi\\bin\\taviw.exe";

// Only such texts come from the system's conversion of a command line: no
// lead byte without its second byte.
bool wellFormed932(const std::string& t) {
    for (size_t i = 0; i < t.size(); ++i)
        if (isLead932(t[i]) && (i + 1 >= t.size() || !isSecond932(t[++i])))
            return false;
    return true;
}

// The C run time's splitting of a command line. The program name runs to the
// next double quote when it starts with one, else to the first blank or tab;
// it takes no escapes. In the other arguments, 2n backslashes before a quote
// give n and the quote opens or closes a quoted run, 2n+1 give n and a
// literal quote; other backslashes are literal. Inside a quoted run, two
// quotes give one literal quote: the older run time then leaves the quoted
// run, the newer one stays in it. Both forms must round trip. In 932 the run
// time reads a lead byte and its second byte as one character.
std::vector<std::string> splitCommandLine(const std::string& line, bool newerRunTime,
                                          bool doubleByte) {
    std::vector<std::string> args;
    size_t i = 0, n = line.size();
    std::string program;
    if (i < n && line[i] == '"') {
        for (++i; i < n && line[i] != '"'; ++i)
            program += line[i];
        if (i < n)
            ++i;
    } else {
        for (; i < n && line[i] != ' ' && line[i] != '\t'; ++i)
            program += line[i];
    }
    args.push_back(program);
    for (;;) {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == n)
            break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (doubleByte && isLead932(line[i]) && i + 1 < n) {
                arg.append(line, i, 2);
                i += 2;
                continue;
            }
            if (line[i] == '\\') {
                size_t run = 0;
                while (i < n && line[i] == '\\') {
                    ++run;
                    ++i;
                }
                if (i < n && line[i] == '"') {
                    arg.append(run / 2, '\\');
                    if (run % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(run, '\\');
                }
                continue;
            }
            if (line[i] == '"') {
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    quoted = newerRunTime;
                } else {
                    quoted = !quoted;
                    ++i;
                }
                continue;
            }
            arg += line[i++];
        }
        args.push_back(arg);
    }
    return args;
}

void expectRoundTrip(const std::string& line, const std::vector<std::string>& want,
                     const char* what, bool doubleByte) {
    for (bool newer : {false, true}) {
        std::vector<std::string> got = splitCommandLine(line, newer, doubleByte);
        CHECK(got == want, std::string(what) + (newer ? " (newer" : " (older") + " run time" +
                               (doubleByte ? ", 932" : "") + ") [" + line + "] splits into " +
                               shown(got) + ", want " + shown(want));
    }
}

void expectRoundTrips(const std::vector<std::string>& args, bool doubleByte) {
    // One argument quoted alone, then joined behind the quoted program.
    std::string line = "\"" + args[0] + "\"";
    for (size_t i = 1; i < args.size(); ++i) {
        char* quoted = quoteArgument(args[i].c_str());
        line += " " + std::string(quoted);
        free(quoted);
    }
    expectRoundTrip(line, args, "quoted arguments", doubleByte);

    // The restart: the saved arguments, entry 0 already in quotes, and the
    // starting directory (here the first argument, none when it is empty);
    // _execv joins the entries with blanks.
    std::vector<std::string> saved;
    for (const std::string& arg : args)
        if (!arg.empty())
            saved.push_back(arg);
    std::vector<std::string> firstQuoted = saved;
    firstQuoted[0] = "\"" + saved[0] + "\"";
    ArgumentVector vector(firstQuoted);
    std::string startingDir = args.size() > 1 ? args[1] : "";
    char** restart = restartArguments(vector.data(), startingDir.c_str());
    std::string restartLine;
    for (char** entry = restart; *entry; ++entry)
        restartLine += (entry == restart ? "" : " ") + std::string(*entry);
    freeArgumentVector(restart);
    std::vector<std::string> restarted = saved;
    if (!startingDir.empty())
        restarted.insert(restarted.begin() + 1, "-startingcwd:" + startingDir);
    expectRoundTrip(restartLine, restarted, "restart", doubleByte);

    // The update process: the launcher's own vector (consumed options left
    // as empty entries) and the update options behind it; the update main
    // class is the last argument, whatever it holds.
    const std::string& updateMainClass = args.back();
    ArgumentVector own(args);
    char* update = updateCommandLine(own.count(), own.data(), updateMainClass.c_str());
    std::vector<std::string> want = args;
    want.push_back("-update");
    want.push_back(std::string("--SetMainClass=") + updateMainClass);
    expectRoundTrip(update, want, "update", doubleByte);
    free(update);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args = splitAtNul(data, size);
    if (args[0].empty() || args[0].find('"') != std::string::npos)
        args[0] = defaultProgram;
    if (args.size() > 2048)
        return -1;
    setLeadByteRanges(nullptr);
    expectRoundTrips(args, false);
    bool wellFormed = true;
    for (const std::string& arg : args)
        wellFormed = wellFormed && wellFormed932(arg);
    if (wellFormed) {
        setLeadByteRanges(leadBytes932);
        expectRoundTrips(args, true);
        setLeadByteRanges(nullptr);
    }
    return 0;
}
