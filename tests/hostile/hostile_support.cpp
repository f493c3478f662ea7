/*
 * Builds an installation around a launcher, runs the launcher while answering its message boxes,
 * and judges the result. makeHostileSetup prepares the folders, hostileRun composes the command,
 * runHostile carries it out and fills an Outcome, and undefinedOutcome turns that into a list of
 * problems, empty when the run passed. The boxed flag must be the same for hostileRun and
 * runHostile, because the judgement uses it to decide whether a message belongs on standard output
 * or in a window. The process id links the parts: it selects the windows to answer and the VM
 * events to keep.
 */
#include "hostile_support.h"

#include "messages.h"

#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

// A text shorter than the prefix compares unequal, so no size check is needed; an empty prefix
// matches any text.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size check must come first: without it the subtraction would wrap around and compare
    // would throw out_of_range.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A final line break adds no empty line, but empty lines in between are kept: "a\n\nb\n" gives
// "a", "" and "b". A '\r' stays part of its line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Long texts in a report are cut: a megabyte line helps nobody.
std::string shown(const std::string& text, size_t limit = 300) {
    std::string out;
    // The limit counts bytes of the source, before escaping, so the result can be longer than the
    // limit.
    for (char c : text.substr(0, limit)) {
        // Where char is signed, bytes from 0x80 up would be negative and fall into the escaped
        // range below; as unsigned they pass through unchanged.
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\n') {
            char escape[8];
            snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    if (text.size() > limit)
        out += "...(" + std::to_string(text.size()) + " bytes)";
    return out;
}

// Whether text is message id with some text in its one %s.
bool isMessageText(const std::string& text, int id) {
    // The id indexes the table unchecked, so callers must pass one below messageCount.
    std::string format = messageTable[id];
    size_t slot = format.find("%s");
    if (slot == std::string::npos)
        return text == format;
    std::string prefix = format.substr(0, slot), suffix = format.substr(slot + 2);
    // The sum of both sizes keeps prefix and suffix from sharing characters: for a format "ab%sba"
    // the text "aba" starts and ends correctly but is too short to be the message.
    return text.size() >= prefix.size() + suffix.size() && startsWith(text, prefix) &&
           endsWith(text, suffix);
}

// The same, or followed by lines that say what was tried.
bool isMessage(const std::string& text, int id) {
    if (isMessageText(text, id))
        return true;
    // Each line break is tried as the end of the message, not just the first, because the message
    // itself or the text in its slot may span several lines.
    for (size_t cut = text.find('\n'); cut != std::string::npos; cut = text.find('\n', cut + 1))
        if (isMessageText(text.substr(0, cut), id))
            return true;
    return false;
}

// Where the console form of message id begins at the end of out, or npos.
size_t consoleMessageStart(const std::string& out, int id) {
    // The message has to be the last thing written, and the length computed below counts on this
    // final line break.
    if (!endsWith(out, "\n"))
        return std::string::npos;
    for (size_t at = out.find("Error: "); at != std::string::npos;
         at = out.find("Error: ", at + 1)) {
        // The match must begin a line. 7 is the length of "Error: " and 8 adds the final line
        // break: in "x\nError: Bad\n", 13 bytes with at = 2, this takes 3 bytes from position 9,
        // which is "Bad".
        if ((at == 0 || out[at - 1] == '\n') &&
            isMessage(out.substr(at + 7, out.size() - at - 8), id))
            return at;
    }
    return std::string::npos;
}

// Every program name the corpora use gets the default title.
std::string helpBlock() {
    return std::string(defaultTitle) + "\n\n" + helpText + "\n";
}

// The report forms of the launchers' standard error.
bool knownErrorLine(const std::string& line, const std::string& previous, bool) {
    if (startsWith(line, "[line #")) {
        // Starts behind the 7 characters of "[line #"; the check for digits > 7 then demands at
        // least one digit. A line such as "[line #12][abc] is invalid!" passes.
        size_t digits = 7;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
            ++digits;
        return digits > 7 && line.compare(digits, 2, "][") == 0 &&
               (endsWith(line, "] is invalid!") ||
                (line.find("] is invalid! (in ") != std::string::npos && endsWith(line, ")")));
    }
    if (startsWith(line, "WARNING: Could not find jvm.cfg! in '"))
        return endsWith(line, "'");
    if (startsWith(line, "WARNING: Cannot find default VM \""))
        return line.find("\" at ") != std::string::npos;
    if (startsWith(line, "         using "))
        return endsWith(line, " instead.");
    // This line is only valid directly after the error that causes it, which is why the previous
    // line is passed in.
    if (line == "Aborting!")
        return startsWith(previous, "ERROR: Cannot find VM at: ");
    // Exactly seven spaces mark the continuation of the deferred updates error; deeper indentation
    // is refused here.
    if (startsWith(line, "       ") && !startsWith(line, "        "))
        return startsWith(previous, "ERROR: Failed to install deferred updates.");
    for (const char* prefix : {"WARNING: Unknown directive: ",
                               "WARNING: There are deferred updates", "ERROR: ", "Error: "})
        if (startsWith(line, prefix))
            return true;
    return false;
}

// What the launchers write to standard output besides a message or the help.
bool knownOutputLine(const std::string& line, const std::string& previous, bool first) {
    // The proxy warning's system text ends in a line break of its own; the
    // debugger's banner begins with one.
    if (line.empty())
        return first || startsWith(previous, "Warning getting Proxy Info: ") ||
               previous == "*** Waiting for JPDA debugger connection";
    for (const char* exact : {"Could not find http proxy", "*** Port is 4000 ***",
                              "*** Waiting for JPDA debugger connection"})
        if (line == exact)
            return true;
    for (const char* prefix : {"Warning getting Proxy Info: ", "Added sanitized app cmd line arg: ",
                               "Added app cmd line arg: ", "JNI Option: ", "JVM path is ",
                               "Java home candidate ", "jvm.cfg read from ", "VM chosen: "})
        if (startsWith(line, prefix))
            return true;
    return false;
}

// Runs each line through known, which also receives the line before it and whether it is the
// first, since some forms are valid only in such a place. Problems are appended to the caller's
// list.
template <typename Known>
void checkLines(const std::string& text, const char* stream, Known known,
                std::vector<std::string>& problems) {
    // Without any line break rfind gives npos, and npos + 1 is 0, so the whole text is shown.
    if (!text.empty() && !endsWith(text, "\n"))
        problems.push_back(std::string(stream) +
                           " ends inside a line: " + shown(text.substr(text.rfind('\n') + 1)));
    std::string previous;
    int reported = 0;
    bool first = true;
    for (const std::string& line : linesOf(text)) {
        // The counter moves only for unknown lines, so each stream lists its first five and a
        // flood of garbage cannot swamp the report.
        if (!known(line, previous, first) && reported++ < 5)
            problems.push_back(std::string(stream) + " line of no known form: [" + shown(line) +
                               "]");
        previous = line;
        first = false;
    }
}

// Carries the process id into the window enumeration and the answer back out, through the
// callback's LPARAM.
struct BoxSearch {
    DWORD pid;
    bool found;
};

BOOL CALLBACK visitForBox(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<BoxSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    // "#32770" is the window class that Windows gives to dialogs, message boxes included. Hidden
    // windows are passed over.
    if (owner == search->pid && strcmp(className, "#32770") == 0 && IsWindowVisible(window)) {
        search->found = true;
        // FALSE ends the enumeration at the first hit. EnumWindows then returns FALSE as well, so
        // hasBoxWindow reads the found field and not that result.
        return FALSE;
    }
    return TRUE;
}

// A dialog of the process on the screen: a message box, or worse.
bool hasBoxWindow(DWORD pid) {
    BoxSearch search = {pid, false};
    EnumWindows(visitForBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool isHelpOption(const std::string& arg) {
    return arg == "-?" || arg == "-help" || arg == "/help" || arg == "/?";
}

} // namespace

const char* programName(Program program) {
    switch (program) {
    case Program::tavi:
        return "tavi";
    case Program::taviw:
        return "taviw";
    case Program::kaln:
        break;
    }
    return "kaln";
}

std::string programFile(Program program) {
    return std::string(programName(program)) + ".exe";
}

const std::vector<Program>& allPrograms() {
    static const std::vector<Program> programs = {Program::tavi, Program::taviw, Program::kaln};
    return programs;
}

HostileSetup makeHostileSetup(Program program, const FixtureSdk& sdk, const std::string* confText) {
    HostileSetup setup;
    setup.installation = makeInstallation(sdk);
    setup.start = setup.installation.root + "\\work";
    makeDirectories(setup.start);
    installLauncher(setup.installation, programFile(program));
    setup.conf =
        setup.installation.bin + (program == Program::kaln ? "\\kaln.conf" : "\\tavi.conf");
    // The default text names the installation's own JDK, so the file can only be written once the
    // installation exists.
    writeFile(setup.conf,
              confText ? *confText
                       : "SetJavaHome " + setup.installation.jdk + "\r\nSetJavaVM client\r\n");
    return setup;
}

std::string longDirectoryOf(const HostileSetup& setup) {
    std::string dir = setup.start;
    // Each pass adds one folder of 46 characters while i has one digit, so a start of 60
    // characters grows to 336 in six passes. Only the string is built; nothing is created on disk.
    for (int i = 0; dir.size() < 300; ++i)
        dir += "\\deep" + std::to_string(i) + std::string(40, 'd');
    return dir;
}

std::vector<std::pair<std::string, std::string>> placesOf(const HostileSetup& setup) {
    return {{"jdk", setup.installation.jdk},
            {"bin", setup.installation.bin},
            {"root", setup.installation.root},
            {"start", setup.start},
            {"conf", setup.conf},
            {"long", longDirectoryOf(setup)},
            {"sdk", "--setjavahome=" + setup.installation.jdk}};
}

ProgramRun hostileRun(const HostileSetup& setup, Program program,
                      const std::vector<std::string>& args, bool boxed, const std::string& rawTail,
                      bool giveSdk) {
    ProgramRun run;
    run.program = setup.installation.bin + "\\" + programFile(program);
    run.workDir = setup.start;
    run.vmRecord = setup.installation.record;
    run.setEnv = {{"PATH", fixedPath}};
    // kaln gets neither the shell option nor -nomsgbox, which is why runHostile treats it as boxed
    // whatever the caller says.
    if (program != Program::kaln) {
        run.args.push_back(quietShell);
        if (!boxed)
            run.args.push_back("-nomsgbox");
    }
    // Must look at the raw arguments: once expand has replaced "{sdk}", the placeholder can no
    // longer be found.
    bool placed = false;
    for (const std::string& arg : args)
        placed = placed || arg.find("{sdk}") != std::string::npos;
    if (!placed && giveSdk)
        run.args.push_back("--setjavahome=" + setup.installation.jdk);
    run.args.push_back("-client");
    std::vector<std::pair<std::string, std::string>> places = placesOf(setup);
    for (const std::string& arg : args)
        run.args.push_back(expand(arg, places));
    // Comes last because the command line is formed from the finished argument list; an argument
    // pushed later would be absent from it.
    if (!rawTail.empty())
        run.commandLine = commandLineOf(run) + " " + rawTail;
    return run;
}

Outcome runHostile(const HostileSetup& setup, Program program, const ProgramRun& run, bool boxed,
                   DWORD limitMs) {
    Outcome outcome;
    outcome.program = program;
    outcome.boxed = boxed || program == Program::kaln;
    for (const std::string& arg : run.args)
        outcome.helpAsked = outcome.helpAsked || isHelpOption(arg);
    // Taken before the launch, so the time to start the process counts towards the limit and the
    // elapsed time.
    DWORD start = GetTickCount();
    RunningProgram running(run);
    outcome.pid = running.processId();
    if (!running.started()) {
        // undefinedOutcome reads this value, together with timedOut being false, as a program that
        // did not start.
        outcome.result.exitCode = DWORD(-1);
        return outcome;
    }
    bool hung = false;
    limitMs = withinTestBudget(limitMs);
    WaitNote note(programFile(program) + " (pid " + std::to_string(outcome.pid) +
                  ") for its end, its message boxes answered, up to " + std::to_string(limitMs) +
                  " ms");
    while (!running.hasEnded()) {
        // The unsigned difference stays correct even when the tick count wraps around to zero
        // between the two readings.
        if (GetTickCount() - start > limitMs) {
            hung = true;
            break;
        }
        if (hasBoxWindow(outcome.pid)) {
            ProbeReport box = probeBox(outcome.pid);
            // Only a probe that ends with 0 counts as an answered box. The wait that follows keeps
            // the same box from being probed and recorded twice while it closes, but gives up
            // after 5 seconds.
            if (box.exitCode == 0) {
                outcome.boxes.push_back(box);
                // A pressed box stays on the screen for a moment.
                for (DWORD pressed = GetTickCount(); !running.hasEnded() &&
                                                     hasBoxWindow(outcome.pid) &&
                                                     GetTickCount() - pressed < 5000;)
                    Sleep(10);
            } else if (!running.hasEnded() && hasBoxWindow(outcome.pid)) {
                // Reached only when the probe failed and the dialog is still there in a live
                // process; a box that vanished during the probe is therefore not taken for a
                // strange one.
                outcome.strangeWindow = true;
                break;
            }
            // Goes straight back to the checks for the end and the time limit, without the pause
            // below.
            continue;
        }
        Sleep(20);
    }
    // A hung program or one behind an unanswerable dialog gets no further waiting time; one that
    // ended by itself gets up to 10 seconds to be wound up.
    outcome.result = running.finish(hung || outcome.strangeWindow ? 0 : 10000,
                                    outcome.strangeWindow ? "its end; it shows a dialog that is no "
                                                            "message box"
                                                          : "its end, its message boxes answered");
    outcome.result.timedOut = outcome.result.timedOut || hung;
    outcome.elapsedMs = GetTickCount() - start;
    // The record belongs to the installation, so runs that share a setup may share it; the process
    // id picks out this run's events.
    outcome.ownEvents = eventsOf(readVmRecord(setup.installation.record), outcome.pid);
    return outcome;
}

std::string undefinedOutcome(const Outcome& outcome, int expectedEnd) {
    std::vector<std::string> problems;
    const RunResult& result = outcome.result;
    DWORD code = result.exitCode;
    if (code == DWORD(-1) && !result.timedOut)
        problems.push_back("the program did not start");
    if (result.timedOut)
        problems.push_back("no end within the limit (hung), after " +
                           std::to_string(outcome.elapsedMs) + " ms");
    if (outcome.strangeWindow)
        problems.push_back("a dialog that is no message box (the Java home prompt?)");
    // Windows reports unhandled exceptions as exit codes in this range, for example 0xC0000005 for
    // an access violation.
    if (code >= 0xC0000000u && !result.timedOut) {
        char text[16];
        snprintf(text, sizeof text, "0x%08lX", code);
        problems.push_back(std::string("ended by the exception ") + text);
    }
    for (const char* crash : {"Unhandled", "page fault", "wine: ", "stand-in VM: "})
        if (result.err.find(crash) != std::string::npos ||
            result.out.find(crash) != std::string::npos)
            problems.push_back(std::string("crash report \"") + crash + "\" in the output");

    // Copies, because recognised help or message text is cut from out before the line check, while
    // the report at the end still shows the full streams.
    std::string out = result.out;
    std::string err = result.err;
    bool consoleForm = !outcome.boxed && outcome.program != Program::kaln;
    const ProbeReport* messageBox = nullptr;
    // Keeps the last box that is not taviw's help window, so that help is not mistaken for an
    // error message further down.
    for (const ProbeReport& box : outcome.boxes) {
        if (box.value("text") == helpText && outcome.program == Program::taviw)
            continue;
        messageBox = &box;
    }
    if (!outcome.boxed && !outcome.boxes.empty())
        problems.push_back("a message box despite -nomsgbox: " +
                           shown(outcome.boxes[0].value("text")));
    if (outcome.boxes.size() > 1)
        problems.push_back(std::to_string(outcome.boxes.size()) + " message boxes");

    if (!result.timedOut && code == 0) {
        // Exit code 0 needs proof: either the VM recorded a call of main, or help was both asked
        // for and shown.
        bool mainCalled = staticCall(outcome.ownEvents, "main") != nullptr;
        // The windowed launcher after -nomsgbox shows its help nowhere.
        bool help = endsWith(out, helpBlock()) ||
                    (!outcome.boxes.empty() && outcome.boxes[0].value("text") == helpText) ||
                    (outcome.program == Program::taviw && !outcome.boxed && out.empty());
        // The help text's lines match none of the known output forms, so they have to go before
        // checkLines sees them.
        if (endsWith(out, helpBlock()))
            out.resize(out.size() - helpBlock().size());
        if (!mainCalled && !(outcome.helpAsked && help))
            problems.push_back("exit code 0, but main was not called and no help was shown");
        if (messageBox && messageBox->value("text") != helpText)
            problems.push_back("exit code 0 after the message box " +
                               shown(messageBox->value("text")));
    } else if (!result.timedOut && code >= 1 && code < DWORD(messageCount)) {
        // Exit codes from 1 to messageCount - 1 are also message numbers, so the code tells which
        // text must have appeared.
        int id = int(code);
        if (consoleForm) {
            // When found, out is cut at this position, leaving just the lines written before the
            // message for the line check.
            size_t at = consoleMessageStart(out, id);
            if (at == std::string::npos)
                problems.push_back("exit code " + std::to_string(id) +
                                   " without its message on standard output (\"Error: " +
                                   shown(messageTable[id], 60) + "\")");
            else
                out.resize(at);
        } else if (!messageBox) {
            problems.push_back("exit code " + std::to_string(id) + " without a message box");
        } else {
            if (!isMessage(messageBox->value("text"), id))
                problems.push_back("exit code " + std::to_string(id) + " but the box says " +
                                   shown(messageBox->value("text")));
            if (messageBox->value("caption") != defaultTitle)
                problems.push_back("the box's caption is " + shown(messageBox->value("caption")));
            if (messageBox->value("icon") != "error")
                problems.push_back("the box's icon is " + messageBox->value("icon"));
        }
    } else if (!result.timedOut && code < 0xC0000000u) {
        // Covers codes from messageCount up to 0xBFFFFFFF, which are neither messages nor
        // exceptions.
        problems.push_back("exit code " + std::to_string(code) + " is no defined outcome");
    }
    // A timed-out run is left out, since its exit code says nothing about how the program would
    // have ended.
    if (expectedEnd != anyDefinedEnd && !result.timedOut && code != DWORD(expectedEnd))
        problems.push_back("exit code " + std::to_string(code) + ", expected " +
                           std::to_string(expectedEnd));

    checkLines(err, "standard error", knownErrorLine, problems);
    checkLines(out, "standard output", knownOutputLine, problems);

    std::string text;
    for (const std::string& problem : problems)
        text += problem + "\n";
    // The streams are added only when there is a problem, because callers take empty text as
    // success.
    if (!text.empty())
        text += "out: " + shown(result.out, 400) + "\nerr: " + shown(result.err, 400) + "\n";
    return text;
}

std::string outcomeSummary(const Outcome& outcome) {
    std::string text = std::string(programName(outcome.program)) + ": exit " +
                       std::to_string(outcome.result.exitCode) + " after " +
                       std::to_string(outcome.elapsedMs) + " ms";
    if (!outcome.boxes.empty())
        text += ", box \"" + shown(outcome.boxes[0].value("text"), 60) + "\"";
    text += ", out " + std::to_string(outcome.result.out.size()) + " B, err " +
            std::to_string(outcome.result.err.size()) + " B";
    return text;
}

void expectDefinedOutcome(const Outcome& outcome, int expectedEnd, const std::string& errHas) {
    std::cout << "[ figures ] " << outcomeSummary(outcome) << "\n";
    // Comparing with "" instead of testing for emptiness makes a failure print the whole list of
    // problems.
    EXPECT_EQ(undefinedOutcome(outcome, expectedEnd), "");
    if (!errHas.empty()) {
        EXPECT_NE(outcome.result.err.find(errHas), std::string::npos)
            << "standard error lacks " << errHas.substr(0, 80);
    }
}

std::string pseudoRandomBytes(size_t count, unsigned seed, const std::string& avoid) {
    std::string bytes(count, '\0');
    unsigned state = seed;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23 because the low bits of such a generator repeat after short cycles.
        // With seed 1 the state becomes 1103527590 and the first byte is 0xC6.
        byte = char(state >> 16);
        // Steps to the next value until it is allowed, so avoid must leave at least one byte value
        // free or the loop never ends.
        while (avoid.find(byte) != std::string::npos)
            ++byte;
    }
    return bytes;
}

std::string repeated(const std::string& text, size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// Puts the byte order mark first and pairs each character with a zero byte, which is right for
// ASCII only: "A" becomes FF FE 41 00, or FE FF 00 41 in big-endian order.
std::string utf16(const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}
