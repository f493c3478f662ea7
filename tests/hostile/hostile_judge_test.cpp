// The judgement of the corpora's outcomes, on made-up outcomes: a corpus
// that passes must mean the programs behaved, not that the judge saw nothing.
#include "hostile_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One finished run as a row of plain values. outcomeOf turns it into an Outcome, and
// undefinedOutcome must then either accept it with "" or return a text that holds problem. No
// program is started.
struct JudgeCase {
    const char* name;
    Program program;
    // For kaln this counts as true whatever the row says, since outcomeOf forces it.
    bool boxed;
    // Unsigned, so that exception codes with the top bit set, such as 0xC0000005, fit without
    // narrowing in the braces of a row.
    DWORD exitCode;
    std::string out, err;
    // An exit code of 0 is not enough for a defined outcome: with false here, ended_without_main
    // expects "main was not called".
    bool mainCalled;
    std::vector<std::string> boxTexts; // each shown with the default title and the error icon
    // Set with exit code 255 in the hang row, where "hung" is expected rather than a complaint
    // about the code.
    bool timedOut;
    std::string problem; // a text of the judgement, or "" when it is a defined outcome
};

// Keeps failure output to the row's name; googletest finds it since it stands in JudgeCase's own
// namespace.
void PrintTo(const JudgeCase& c, std::ostream* os) {
    *os << c.name;
}

Outcome outcomeOf(const JudgeCase& c) {
    Outcome outcome;
    outcome.program = c.program;
    outcome.boxed = c.boxed || c.program == Program::kaln;
    // The same pid goes into the recorded call below, so the call belongs to the judged process.
    outcome.pid = 1234;
    outcome.result.exitCode = c.exitCode;
    outcome.result.out = c.out;
    outcome.result.err = c.err;
    outcome.result.timedOut = c.timedOut;
    // The call is the trace of a launch that got as far as the Java program: class, method and the
    // JNI signature of a void main(String[]). Without it, ownEvents stays empty.
    if (c.mainCalled) {
        VmEvent call;
        call.pid = 1234;
        call.name = "CallStaticVoidMethod";
        call.fields = {"ferrant/ideimpl/IdeMain", "main", "([Ljava/lang/String;)V"};
        outcome.ownEvents.push_back(call);
    }
    // Caption and icon are fixed, so a row can vary the number and text of its boxes but not how
    // they look.
    for (const std::string& text : c.boxTexts) {
        ProbeReport box;
        box.facts = {{"caption", "Ferrant Tavrin X7"}, {"text", text}, {"icon", "error"}};
        outcome.boxes.push_back(box);
    }
    return outcome;
}

// The text for exit code 7. Console rows put "Error: " before it and a line feed after it, box
// rows use it bare. It also serves as the wrong text: with code 12 on the console or 11 in a box
// the judge must object, though the message itself is a known one.
const char* const conf7 = "Unable to open the following configuration file:\n[C:\\x\\tavi.conf]";

class OutcomeJudgement : public testing::TestWithParam<JudgeCase> {};

TEST_P(OutcomeJudgement, NamesWhatIsUndefined) {
    const JudgeCase& c = GetParam();
    std::string judgement = undefinedOutcome(outcomeOf(c));
    // The two kinds of row need different checks: find("") succeeds at position 0 in any string,
    // so an empty problem tested by find would accept whatever judgement came back.
    if (c.problem.empty()) {
        EXPECT_EQ(judgement, "");
    } else {
        // Only a part is looked for, so the judgement may hold further details, and it is printed
        // whole when the part is absent.
        EXPECT_NE(judgement.find(c.problem), std::string::npos) << judgement;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutcomeJudgement,
    testing::Values(
        JudgeCase{"normal_run", Program::tavi, false, 0, "", "", true, {}, false, ""},
        JudgeCase{"normal_run_with_reports",
                  Program::tavi,
                  false,
                  0,
                  "Could not find http proxy\n",
                  "[line #3][SetJavaVM] is invalid!\nWARNING: Unknown directive: X\n"
                  "WARNING: Cannot find default VM \"fvm\" at C:\\jdk\n"
                  "         using client instead.\n",
                  true,
                  {},
                  false,
                  ""},
        JudgeCase{"message_on_the_console",
                  Program::tavi,
                  false,
                  7,
                  "Error: " + std::string(conf7) + "\n",
                  "",
                  false,
                  {},
                  false,
                  ""},
        JudgeCase{"message_in_a_box", Program::kaln, true, 7, "", "", false, {conf7}, false, ""},
        JudgeCase{"no_vm_found",
                  Program::taviw,
                  false,
                  2,
                  "Error: Unable to find a Java Virtual Machine.\nTo point to a location of a "
                  "Java Virtual Machine, please refer to the\nFerrantX6 Tavrin Install Guide "
                  "(tavi\\install.html).\n",
                  "WARNING: Cannot find default VM \"client\" at C:\\jdk\n"
                  "ERROR: Cannot find VM at: C:\\jdk\nAborting!\n",
                  false,
                  {},
                  false,
                  ""},
        // Warnings that name their place, a message with the lines it adds.
        JudgeCase{"reports_with_their_place",
                  Program::tavi,
                  false,
                  0,
                  "",
                  "[line #3][SetJavaVM] is invalid! (in C:\\t\\tavi.conf, line 3)\n"
                  "WARNING: Unknown directive: X (in C:\\t\\tavi.conf, line 4)\n",
                  true,
                  {},
                  false,
                  ""},
        JudgeCase{"no_vm_found_with_the_home_tried",
                  Program::tavi,
                  false,
                  2,
                  "Error: Unable to find a Java Virtual Machine.\nTo point to a location of a "
                  "Java Virtual Machine, please refer to the\nFerrantX6 Tavrin Install Guide "
                  "(tavi\\install.html).\nJava home tried: C:\\jdk\n",
                  "ERROR: Cannot find VM at: C:\\jdk\nAborting!\n",
                  false,
                  {},
                  false,
                  ""},
        JudgeCase{"access_violation",
                  Program::tavi,
                  false,
                  0xC0000005,
                  "",
                  "wine: Unhandled page fault on read access to 00000000 at address 00401600\n",
                  false,
                  {},
                  false,
                  "exception 0xC0000005"},
        JudgeCase{"stack_overflow",
                  Program::kaln,
                  true,
                  0xC00000FD,
                  "",
                  "",
                  false,
                  {},
                  false,
                  "exception 0xC00000FD"},
        JudgeCase{"crash_report_only",
                  Program::tavi,
                  false,
                  0,
                  "",
                  "wine: Unhandled page fault on read access\n",
                  true,
                  {},
                  false,
                  "crash report"},
        JudgeCase{"hang", Program::tavi, false, 255, "", "", false, {}, true, "hung"},
        JudgeCase{"stand_in_vm_misused",
                  Program::tavi,
                  false,
                  99,
                  "",
                  "stand-in VM: JNIEnv function Throw is not implemented\n",
                  false,
                  {},
                  false,
                  "no defined outcome"},
        JudgeCase{"exit_code_of_no_message",
                  Program::tavi,
                  false,
                  42,
                  "",
                  "",
                  false,
                  {},
                  false,
                  "no defined outcome"},
        JudgeCase{"exit_code_without_its_message",
                  Program::tavi,
                  false,
                  7,
                  "",
                  "",
                  false,
                  {},
                  false,
                  "without its message"},
        JudgeCase{"another_message_for_the_exit_code",
                  Program::tavi,
                  false,
                  12,
                  "Error: " + std::string(conf7) + "\n",
                  "",
                  false,
                  {},
                  false,
                  "without its message"},
        JudgeCase{"exit_code_without_its_box",
                  Program::kaln,
                  true,
                  11,
                  "",
                  "",
                  false,
                  {},
                  false,
                  "without a message box"},
        JudgeCase{"box_of_another_message",
                  Program::kaln,
                  true,
                  11,
                  "",
                  "",
                  false,
                  {conf7},
                  false,
                  "but the box says"},
        JudgeCase{"box_despite_nomsgbox",
                  Program::taviw,
                  false,
                  7,
                  "",
                  "",
                  false,
                  {conf7},
                  false,
                  "despite -nomsgbox"},
        JudgeCase{"ended_without_main",
                  Program::tavi,
                  false,
                  0,
                  "",
                  "",
                  false,
                  {},
                  false,
                  "main was not called"},
        JudgeCase{"unknown_error_line",
                  Program::tavi,
                  false,
                  0,
                  "",
                  "oops\n",
                  true,
                  {},
                  false,
                  "no known form"},
        JudgeCase{"unknown_output_line",
                  Program::tavi,
                  false,
                  0,
                  "hello\n",
                  "",
                  true,
                  {},
                  false,
                  "no known form"},
        JudgeCase{"error_cut_inside_a_line",
                  Program::tavi,
                  false,
                  0,
                  "",
                  "WARNING: Unknown directive: X",
                  true,
                  {},
                  false,
                  "ends inside a line"},
        JudgeCase{"aborting_alone",
                  Program::tavi,
                  false,
                  0,
                  "",
                  "Aborting!\n",
                  true,
                  {},
                  false,
                  "no known form"}),
    [](const testing::TestParamInfo<JudgeCase>& info) { return info.param.name; });

} // namespace
