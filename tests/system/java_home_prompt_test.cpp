// The Java home prompt as a user meets it: a launcher whose configuration
// names no SDK asks for one in a dialog, with a Browse button that opens the
// Open dialog. The dialog resource is read from the executables themselves.
#include "dialog_template.h"
#include "installation.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

const char* const openDialogTitle = "Locate java.exe of J2SE to be used";
const int editId = 1000;
// The probe actions below write this id out as "click=1001", so a change here has to be made there
// too.
const int browseId = 1001;

// ---------------------------------------------------------------------------
// The compiled dialog resource.

struct ExpectedItem {
    int id;
    const char* className;
    const char* text;
    // Position and size are in dialog units, as the template stores them, not in pixels.
    int x, y, width, height;
    // The test adds WS_CHILD and WS_VISIBLE, which the five controls share, before it compares.
    // The table lists only what distinguishes a control.
    unsigned long styleBeyondChildAndVisible;
};

// The order counts, because Windows takes the tab order from the order of the items in the
// template. OK and Cancel therefore come before the edit box, although they lie below it.
const ExpectedItem expectedItems[] = {
    {IDOK, "Button", "OK", 69, 39, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "Button", "Cancel", 128, 39, 50, 14, WS_TABSTOP},
    {-1, "Static", "&Enter the full pathname for java.exe:", 13, 7, 167, 8, SS_LEFT | WS_GROUP},
    {editId, "Edit", "", 13, 19, 167, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {browseId, "Button", "&Browse...", 184, 18, 50, 14, WS_TABSTOP},
};

class PromptResource : public testing::TestWithParam<const char*> {};

TEST_P(PromptResource, DialogHoldsTheFiveControlsInTabOrder) {
    std::string program = binDirectory() + "\\" + GetParam();
    DialogTemplate dialog;
    // The remaining checks would only compare an empty template if the resource could not be read,
    // so the test stops here and names the program.
    ASSERT_TRUE(readDialogTemplate(program, 101, dialog)) << program;

    // An extended template whose DS_SHELLFONT (DS_SETFONT with DS_FIXEDSYS)
    // and face name ask for the system's dialog font.
    EXPECT_TRUE(dialog.extended);
    EXPECT_EQ(dialog.style,
              static_cast<unsigned long>(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SHELLFONT));
    EXPECT_EQ(dialog.extendedStyle, 0ul);
    EXPECT_EQ(dialog.helpId, 0ul);
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.width, 247);
    EXPECT_EQ(dialog.height, 60);
    EXPECT_EQ(dialog.menu, "");
    EXPECT_EQ(dialog.className, "");
    EXPECT_EQ(dialog.caption, "Ferrant Tavrin X7 -- J2SE not found");
    EXPECT_EQ(dialog.fontPoints, 8);
    EXPECT_EQ(dialog.fontName, "MS Shell Dlg");
    EXPECT_EQ(dialog.fontWeight, 0);
    EXPECT_EQ(dialog.fontItalic, 0);
    EXPECT_EQ(dialog.fontCharset, DEFAULT_CHARSET);

    // The loop below uses the same index for both lists. A template with more items would read
    // past the end of expectedItems, hence an assertion that stops the test.
    ASSERT_EQ(dialog.items.size(), std::size(expectedItems));
    for (size_t i = 0; i < dialog.items.size(); ++i) {
        const DialogItem& item = dialog.items[i];
        const ExpectedItem& expected = expectedItems[i];
        SCOPED_TRACE("control " + std::to_string(i) + ", id " + std::to_string(expected.id));
        EXPECT_EQ(item.id, expected.id);
        EXPECT_STRCASEEQ(item.className.c_str(), expected.className); // class names ignore case
        EXPECT_EQ(item.text, expected.text);
        EXPECT_EQ(item.x, expected.x);
        EXPECT_EQ(item.y, expected.y);
        EXPECT_EQ(item.width, expected.width);
        EXPECT_EQ(item.height, expected.height);
        EXPECT_EQ(item.style, WS_CHILD | WS_VISIBLE | expected.styleBeyondChildAndVisible);
        EXPECT_EQ(item.extendedStyle, 0ul);
        EXPECT_EQ(item.helpId, 0ul);
    }
}

TEST_P(PromptResource, IconGroup102IsPresent) {
    EXPECT_TRUE(hasResource(binDirectory() + "\\" + GetParam(), RT_GROUP_ICON, 102));
}

INSTANTIATE_TEST_SUITE_P(Programs, PromptResource,
                         testing::Values("taviw.exe", "tavi.exe", "kaln.exe"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, strlen(info.param) - 4);
                         });

// ---------------------------------------------------------------------------
// The live dialog, driven through winprobe.

// A launcher in a fresh installation whose configuration file names a
// directory without an SDK, so that it shows the prompt.
struct PromptingLauncher {
    Installation installation;
    std::string configPath;
    // A pointer, because the process can be started only after the files and the configuration
    // exist. It is declared last, so it is destroyed before the installation it was started from.
    std::unique_ptr<RunningProgram> program;

    DWORD processId() const { return program->processId(); }
};

// Tests write this text and later compare the whole file with it. The comment line and the VM
// option around SetJavaHome show that storing a new home changes that one line and leaves the
// others as they were.
std::string configText(const std::string& javaHome) {
    return "# fixture installation\r\nSetJavaHome " + javaHome + "\r\nAddVMOption -Xmx64m\r\n";
}

// The configuration file beside a launcher: "<name>w.exe" and "<name>.exe"
// read "<name>.conf".
std::string configPathFor(const std::string& launcher) {
    // The stem keeps the directory, so the result is a full path. For example, bin\taviw.exe gives
    // bin\tavi.conf: the extension goes first, then one final w in either case. KALN.EXE has no
    // such w and gives KALN.conf.
    std::string stem = launcher.substr(0, launcher.rfind('.'));
    if (!stem.empty() && (stem.back() == 'w' || stem.back() == 'W'))
        stem.pop_back();
    return stem + ".conf";
}

// A home of JDK 9 and later beside the fixture's J2SE one: no jre\, its VM
// in bin.
void makeLaterJdk(const std::string& dir) {
    FixtureSdk sdk;
    sdk.j2se = false;
    sdk.jdk9 = true;
    makeFixtureSdk(dir, sdk);
}

// environment: variables set for the launcher ("{root}" the installation's
// directory), or unset when empty.
std::unique_ptr<PromptingLauncher>
startPromptingLauncher(const std::string& program = "taviw.exe", const std::string& name = "",
                       const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    // The order matters: the installation, the second JDK and the configuration have to be in
    // place before the process starts, because the launcher reads them at once. Callers still have
    // to check started() where a failed start should stop the test.
    auto launcher = std::make_unique<PromptingLauncher>();
    launcher->installation = makeInstallation();
    // The configuration does not name this home. It is there for tests that type it, pick it or
    // offer it through the environment.
    makeLaterJdk(launcher->installation.root + "\\jdk17");
    std::string path = installLauncher(launcher->installation, program, name);
    launcher->configPath = configPathFor(path);
    // The directory no-sdk is not created, so the configured home fails and the launcher has to
    // ask.
    writeFile(launcher->configPath, configText(launcher->installation.root + "\\no-sdk"));
    ProgramRun run;
    run.program = path;
    run.args = {quietShell};
    for (const auto& variable : environment) {
        // An empty value removes the variable from the launcher's environment instead of setting
        // it to nothing. Other values have {root} expanded here, since the installation's
        // directory is not known when the case tables are built.
        if (variable.second.empty())
            run.unsetEnv.push_back(variable.first);
        else
            run.setEnv.push_back(
                {variable.first, expand(variable.second, {{"root", launcher->installation.root}})});
    }
    launcher->program = std::make_unique<RunningProgram>(run);
    return launcher;
}

// Builds the probe's command line: the kind of dialog, the process id, then the actions in the
// order given. For {"type=C", "read"} the text is typed before the dialog is read, so the report
// shows the new state.
ProbeReport probe(const std::string& command, const PromptingLauncher& launcher,
                  const std::vector<std::string>& actions) {
    std::vector<std::string> args = {command, std::to_string(launcher.processId())};
    args.insert(args.end(), actions.begin(), actions.end());
    return runProbe(args);
}

ProbeReport onPrompt(const PromptingLauncher& launcher, const std::vector<std::string>& actions) {
    return probe("dialog", launcher, actions);
}

ProbeReport onOpenDialog(const PromptingLauncher& launcher,
                         const std::vector<std::string>& actions) {
    return probe("opendialog", launcher, actions);
}

// A control of a dialog read, from its fact "id|class|style|enabled|text".
struct LiveControl {
    // The defaults are also what a control missing from the report looks like: disabled and
    // without text.
    bool enabled = false;
    std::string text;
};

// Takes the line "1000|Edit|0|1|C" apart by its first four bars, at 4, 9, 11 and 13. The character
// at 12 is '1', so the control is enabled, and the text starts at 14. Further bars belong to the
// text, which is why the search stops after four.
LiveControl control(const ProbeReport& report, int id) {
    for (const std::string& line : report.values("control")) {
        size_t bars[4];
        size_t from = 0;
        for (size_t& bar : bars) {
            bar = line.find('|', from);
            // Once a bar is missing, the position stays npos for the remaining rounds, as a search
            // from npos finds nothing. The single test after the loop therefore catches a line
            // with too few bars wherever it breaks off.
            from = bar == std::string::npos ? bar : bar + 1;
        }
        // atoi stops at the first bar, so it reads just the id. Checking the position first keeps
        // bars[] from being used for a line that is too short.
        if (from == std::string::npos || atoi(line.c_str()) != id)
            continue;
        return LiveControl{line[bars[2] + 1] == '1', line.substr(bars[3] + 1)};
    }
    return LiveControl();
}

std::string editText(const ProbeReport& report) {
    return control(report, editId).text;
}

bool okEnabled(const ProbeReport& report) {
    return control(report, IDOK).enabled;
}

// The selection is reported as start and end. A text of five characters wholly selected reads
// "0,5", an empty one "0,0".
std::string wholeSelection(const std::string& text) {
    return "0," + std::to_string(text.size());
}

// The prompt as it looks when it waits for the user: OK disabled, the whole
// entry selected and focused.
void expectWaitingPrompt(const ProbeReport& prompt, const std::string& entry) {
    // Holds for a prompt that first appears empty and for one shown again after a rejection. It
    // does not fit an offered Java home, where OK is enabled from the start.
    EXPECT_EQ(prompt.exitCode, 0u);
    EXPECT_EQ(editText(prompt), entry);
    EXPECT_FALSE(okEnabled(prompt));
    EXPECT_TRUE(control(prompt, IDCANCEL).enabled);
    EXPECT_EQ(prompt.value("selection"), wholeSelection(entry));
    EXPECT_EQ(prompt.value("focus"), std::to_string(editId));
}

// The text ends with a full stop and a newline, and both are part of the exact comparison with the
// box.
std::string sdkNotFoundText(const std::string& entry) {
    return "Cannot find a J2SE SDK installed at path: " + entry + ".\n";
}

// The pattern with "{root}" replaced by the installation's directory.
std::string atRoot(const std::string& pattern, const std::string& root) {
    return expand(pattern, {{"root", root}});
}

// ---------------------------------------------------------------------------

struct OpeningCase {
    const char* name;
    const char* program;
    // An empty name installs the program under its own. Another name also changes which
    // configuration file it reads, which configPathFor follows.
    const char* installedName;
    const char* title;
};

void PrintTo(const OpeningCase& c, std::ostream* out) {
    *out << c.name;
}

class PromptOpening : public testing::TestWithParam<OpeningCase> {};

TEST_P(PromptOpening, ShowsTheTitleCentredPerMonitorWithOkDisabledUntilTheUserTypes) {
    const OpeningCase& c = GetParam();
    auto launcher = startPromptingLauncher(c.program, c.installedName);
    ASSERT_TRUE(launcher->program->started());

    ProbeReport first = onPrompt(*launcher, {"read"});
    ASSERT_EQ(first.exitCode, 0u);
    EXPECT_EQ(first.value("caption"), c.title);
    // This launcher was started with the environment of the test run itself, without changes, and
    // is expected to offer nothing.
    expectWaitingPrompt(first, "");
    // Without WS_SYSMENU the title bar has no close button, so the dialog's own buttons and the
    // keyboard are left as ways to answer it.
    EXPECT_EQ(strtoul(first.value("style").c_str(), nullptr, 10) & WS_SYSMENU, 0ul);
    int left, top, width, height, screenWidth, screenHeight;
    // The four numbers have no initial values, so the test must stop if the report cannot be
    // parsed.
    ASSERT_EQ(sscanf(first.value("rect").c_str(), "%d,%d,%d,%d", &left, &top, &width, &height), 4);
    ASSERT_EQ(sscanf(first.value("screen").c_str(), "%d,%d", &screenWidth, &screenHeight), 2);
    // Both halves are rounded down before the subtraction, and the expected value has to do the
    // same. For a screen of 1920 and a width of 371 this gives 960 - 185 = 775, while halving the
    // difference would give 774.
    EXPECT_EQ(left, screenWidth / 2 - width / 2);
    EXPECT_EQ(top, screenHeight / 2 - height / 2);
    // What the program's manifest asks for. (Wine reports every window as
    // aware per monitor; Windows tells the manifest's setting.)
    EXPECT_EQ(first.value("dpiawareness"), "permonitor");
    EXPECT_EQ(first.value("commoncontrols"), "6.0");

    ProbeReport typed = onPrompt(*launcher, {"type=C", "read"});
    EXPECT_EQ(editText(typed), "C");
    EXPECT_TRUE(okEnabled(typed));
    // Emptying the box has to disable OK again, so its state follows the text and does not merely
    // record that something was once typed.
    ProbeReport emptied = onPrompt(*launcher, {"settext=", "read"});
    EXPECT_EQ(editText(emptied), "");
    EXPECT_FALSE(okEnabled(emptied));

    // The dialog has to be answered before finish(), which would otherwise wait for a launcher
    // that is itself waiting for the user.
    onPrompt(*launcher, {"click=2"});
    RunResult result = launcher->program->finish();
    EXPECT_EQ(result.exitCode, 1u);
}

// The title follows the installed name and not the program's kind: kaln.exe shows the common
// title, while tavi.exe installed as KALN.EXE shows the compiler's.
INSTANTIATE_TEST_SUITE_P(Programs, PromptOpening,
                         testing::Values(OpeningCase{"windowed", "taviw.exe", "", defaultTitle},
                                         OpeningCase{"console", "tavi.exe", "", defaultTitle},
                                         OpeningCase{"compiler", "kaln.exe", "", defaultTitle},
                                         OpeningCase{"compiler_name", "tavi.exe", "KALN.EXE",
                                                     "Ferrant Java Compiler X7"}),
                         [](const testing::TestParamInfo<OpeningCase>& info) {
                             return info.param.name;
                         });

// ---------------------------------------------------------------------------

struct AcceptCase {
    const char* name;
    const char* program;
    const char* typed;    // "{root}" is the installation's directory
    const char* accept;   // the probe action that accepts
    // May differ from what was typed: a path to java.exe is stored as its SDK directory, but a
    // trailing backslash after a directory is kept.
    const char* javaHome; // what the configuration file then names
};

void PrintTo(const AcceptCase& c, std::ostream* out) {
    *out << c.name;
}

class PromptAcceptance : public testing::TestWithParam<AcceptCase> {};

TEST_P(PromptAcceptance, TypedSdkDirectoryIsStoredInTheConfigurationAndTheLaunchGoesOn) {
    const AcceptCase& c = GetParam();
    auto launcher = startPromptingLauncher(c.program);
    const std::string& root = launcher->installation.root;

    // The dialog is read before the accepting action, because it closes on that action and could
    // no longer be asked whether OK was enabled.
    ProbeReport prompt = onPrompt(*launcher, {"type=" + atRoot(c.typed, root), "read", c.accept});
    EXPECT_EQ(prompt.exitCode, 0u);
    EXPECT_TRUE(okEnabled(prompt));
    RunResult result = launcher->program->finish();

    EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
    EXPECT_FALSE(result.timedOut);
    // The whole file is compared, so the test also fails if the launcher drops the comment,
    // reorders lines or changes the line ends.
    EXPECT_EQ(readFile(launcher->configPath), configText(atRoot(c.javaHome, root)));
}

// For the typed path {root}\jdk\jre\bin\java.exe the stored home is {root}\jdk: the part from \jre
// on is removed. In a later JDK, which has no jre, it is \bin\java.exe that goes.
INSTANTIATE_TEST_SUITE_P(
    Entries, PromptAcceptance,
    testing::Values(
        AcceptCase{"directory", "taviw.exe", "{root}\\jdk", "click=1", "{root}\\jdk"},
        AcceptCase{"console_launcher", "tavi.exe", "{root}\\jdk", "click=1", "{root}\\jdk"},
        AcceptCase{"enter_key", "taviw.exe", "{root}\\jdk", "key=enter", "{root}\\jdk"},
        AcceptCase{"trailing_backslash", "taviw.exe", "{root}\\jdk\\", "click=1", "{root}\\jdk\\"},
        AcceptCase{"sdk_java", "taviw.exe", "{root}\\jdk\\jre\\bin\\java.exe", "click=1",
                   "{root}\\jdk"},
        AcceptCase{"later_jdk", "taviw.exe", "{root}\\jdk17", "click=1", "{root}\\jdk17"},
        AcceptCase{"later_jdk_java", "tavi.exe", "{root}\\jdk17\\bin\\java.exe", "click=1",
                   "{root}\\jdk17"}),
    [](const testing::TestParamInfo<AcceptCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// A Java the machine has is offered in the prompt, ready for the user's OK;
// nothing is stored before the user gives it.

struct OfferCase {
    const char* name;
    const char* program;
    // Replaces values of the base environment, which holds JAVA_HOME and PATH. Another variable
    // would have to be added to that base to have an effect.
    std::vector<std::pair<std::string, std::string>> environment; // "{root}" as above
    const char* offered; // the edit box's text; "" when nothing is offered
    const char* answer;  // the probe action the user answers with
    DWORD exitCode;
    const char* javaHome; // what the configuration file then names
};

void PrintTo(const OfferCase& c, std::ostream* out) {
    *out << c.name;
}

class PromptOffer : public testing::TestWithParam<OfferCase> {};

TEST_P(PromptOffer, ShowsTheMachinesJavaWithOkEnabledAndStoresOnlyTheAnswer) {
    const OfferCase& c = GetParam();
    // The base environment hides whatever Java the test machine has: JAVA_HOME is unset, as an
    // empty value means, and PATH is reduced to the fixed one. An offer can then come only from
    // what the case adds.
    std::vector<std::pair<std::string, std::string>> environment = {{"JAVA_HOME", ""},
                                                                    {"PATH", fixedPath}};
    // Overwrites base entries of the same name and adds none, so a variable cannot appear twice in
    // the launcher's environment.
    for (const auto& variable : c.environment)
        for (auto& set : environment)
            if (set.first == variable.first)
                set.second = variable.second;
    auto launcher = startPromptingLauncher(c.program, "", environment);
    const std::string& root = launcher->installation.root;

    ProbeReport prompt = onPrompt(*launcher, {"read"});
    ASSERT_EQ(prompt.exitCode, 0u);
    std::string offered = atRoot(c.offered, root);
    EXPECT_EQ(editText(prompt), offered);
    // OK is enabled exactly when something is offered, although the user has not typed anything
    // yet. In a rejected entry the same text would leave it disabled.
    EXPECT_EQ(okEnabled(prompt), !offered.empty());
    EXPECT_EQ(prompt.value("selection"), wholeSelection(offered));
    EXPECT_EQ(prompt.value("focus"), std::to_string(editId));
    // Read while the prompt is still open: the offer is on show, but the file must still name the
    // old home.
    EXPECT_EQ(readFile(launcher->configPath), configText(root + "\\no-sdk"));

    onPrompt(*launcher, {c.answer});
    RunResult result = launcher->program->finish();
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
    // For the cancelled cases javaHome is the old directory, so this also checks that a refused
    // offer leaves no trace in the file.
    EXPECT_EQ(readFile(launcher->configPath), configText(atRoot(c.javaHome, root)));
}

// An offer is tidied where a typed entry is not: JAVA_HOME with a trailing backslash is offered
// without it. From a PATH entry {root}\jdk\jre\bin the offer is the SDK above it, {root}\jdk. A
// JAVA_HOME without an SDK offers nothing.
INSTANTIATE_TEST_SUITE_P(
    Machines, PromptOffer,
    testing::Values(OfferCase{"java_home_enter",
                              "tavi.exe",
                              {{"JAVA_HOME", "{root}\\jdk17"}},
                              "{root}\\jdk17",
                              "key=enter",
                              0,
                              "{root}\\jdk17"},
                    OfferCase{"java_home_trailing_backslash",
                              "taviw.exe",
                              {{"JAVA_HOME", "{root}\\jdk17\\"}},
                              "{root}\\jdk17",
                              "click=1",
                              0,
                              "{root}\\jdk17"},
                    OfferCase{"java_home_cancelled",
                              "taviw.exe",
                              {{"JAVA_HOME", "{root}\\jdk17"}},
                              "{root}\\jdk17",
                              "click=2",
                              1,
                              "{root}\\no-sdk"},
                    OfferCase{"java_on_path",
                              "taviw.exe",
                              {{"PATH", std::string("{root}\\jdk\\jre\\bin;") + fixedPath}},
                              "{root}\\jdk",
                              "click=1",
                              0,
                              "{root}\\jdk"},
                    OfferCase{"java_home_invalid",
                              "taviw.exe",
                              {{"JAVA_HOME", "{root}\\no-sdk"}},
                              "",
                              "click=2",
                              1,
                              "{root}\\no-sdk"}),
    [](const testing::TestParamInfo<OfferCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------

struct RejectCase {
    const char* name;
    std::string typed;   // "{root}" is the installation's directory
    std::string reshown; // the entry the box names and the dialog shows again;
                         // "" for the typed text cut to 259 characters
};

void PrintTo(const RejectCase& c, std::ostream* out) {
    *out << c.name;
}

class PromptRejection : public testing::TestWithParam<RejectCase> {};

TEST_P(PromptRejection, NamesTheEntryThenShowsItAgainUntilAValidOneIsGiven) {
    const RejectCase& c = GetParam();
    auto launcher = startPromptingLauncher();
    const std::string& root = launcher->installation.root;
    std::string typed = atRoot(c.typed, root);
    // The cut is made after {root} has been expanded, because the launcher counts the characters
    // of the real path and not those of the pattern.
    std::string reshown = c.reshown.empty() ? typed.substr(0, 259) : atRoot(c.reshown, root);

    ASSERT_EQ(onPrompt(*launcher, {"type=" + typed, "click=1"}).exitCode, 0u);
    // The error box comes between the two showings of the prompt, so it has to be dealt with
    // before the dialog is read again.
    ProbeReport box = probeBox(launcher->processId());
    EXPECT_EQ(box.exitCode, 0u);
    EXPECT_EQ(box.value("caption"), defaultTitle);
    EXPECT_EQ(box.value("text"), sdkNotFoundText(reshown));
    EXPECT_EQ(box.value("icon"), "error");
    EXPECT_EQ(box.value("buttons"), "OK");

    ProbeReport again = onPrompt(*launcher, {"read"});
    EXPECT_EQ(again.value("caption"), defaultTitle);
    // The rejected entry is shown selected with OK disabled. Although the box is not empty, the
    // user has to change it before trying again.
    expectWaitingPrompt(again, reshown);

    // settext replaces the whole entry, where typing might depend on the selection. The valid
    // directory ends the loop of box and prompt, and the launch goes on.
    onPrompt(*launcher, {"settext=" + root + "\\jdk", "click=1"});
    RunResult result = launcher->program->finish();
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(readFile(launcher->configPath), configText(root + "\\jdk"));
}

// The pattern starts with 7 characters and grows by 20 a round, so 16 rounds bring it to 327. Six
// of these are the placeholder, which leaves 321 besides the installation's path, well over the
// 259 that are read.
std::string longEntry() {
    std::string entry = "{root}\\";
    while (entry.size() < 320)
        entry += "long-directory-name\\";
    return entry;
}

// In the second case java.exe and its directories are cut off before the test, so the box names
// {root}\nothing. The cut minds the case of letters: \BIN\JAVA.EXE stays, and the entry fails
// although the SDK above it exists. The jre directory of an SDK is no SDK either.
INSTANTIATE_TEST_SUITE_P(
    Entries, PromptRejection,
    testing::Values(
        RejectCase{"missing_directory", "{root}\\no-sdk-here", "{root}\\no-sdk-here"},
        RejectCase{"cut_before_the_test", "{root}\\nothing\\jre\\bin\\java.exe", "{root}\\nothing"},
        RejectCase{"upper_case_suffix_stays", "{root}\\jdk\\BIN\\JAVA.EXE",
                   "{root}\\jdk\\BIN\\JAVA.EXE"},
        RejectCase{"sdk_directory_of_a_runtime", "{root}\\jdk\\jre", "{root}\\jdk\\jre"},
        RejectCase{"long_text_read_as_259", longEntry(), ""}),
    [](const testing::TestParamInfo<RejectCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------

struct CancelCase {
    const char* name;
    const char* action;
};

void PrintTo(const CancelCase& c, std::ostream* out) {
    *out << c.name;
}

class PromptCancel : public testing::TestWithParam<CancelCase> {};

TEST_P(PromptCancel, EndsTheLauncherWithExitCode1AndNoMessage) {
    auto launcher = startPromptingLauncher();
    // Taken before the dialog is answered, so the comparison at the end is with the file as it was
    // while the prompt was waiting.
    std::string config = readFile(launcher->configPath);
    EXPECT_EQ(
        onPrompt(*launcher, {"type=" + launcher->installation.root + "\\jdk", GetParam().action})
            .exitCode,
        0u);
    RunResult result = launcher->program->finish();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1u);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFile(launcher->configPath), config);
}

INSTANTIATE_TEST_SUITE_P(Ways, PromptCancel,
                         testing::Values(CancelCase{"cancel_button", "click=2"},
                                         CancelCase{"escape_key", "key=escape"}),
                         [](const testing::TestParamInfo<CancelCase>& info) {
                             return info.param.name;
                         });

// ---------------------------------------------------------------------------
// Browse.

// An SDK with both java.exe files and other files beside them, and a
// stand-alone runtime named jre.
void makeBrowseFixtures(const std::string& root) {
    makeFixtureSdk(root + "\\sdk");
    // Together with the two files after it, this tests the Open dialog's filter: java.exe has to
    // be listed, javaw.exe and readme.txt must not be.
    writeFile(root + "\\sdk\\bin\\java.exe", "MZ");
    writeFile(root + "\\sdk\\bin\\javaw.exe", "MZ");
    writeFile(root + "\\sdk\\bin\\readme.txt", "");
    // The name begins with java.exe but goes on, so a filter that matched just the beginning would
    // list it. The expected lists leave it out.
    writeFile(root + "\\sdk\\jre\\java.exe.txt", "");
    // A stand-alone runtime: its java.exe is what the prompt tests for.
    makeFixtureSdk(root + "\\apps");
}

struct ProposalCase {
    const char* name;
    const char* typed;               // "{root}" is the installation's directory
    const char* fileName;            // what the Open dialog's name box shows
    const char* folder;              // the folder it shows
    // Compared as an ordered list, so the names have to stand in the order in which the probe
    // reports them.
    std::vector<std::string> listed; // the folder's subfolders and java.exe files
};

void PrintTo(const ProposalCase& c, std::ostream* out) {
    *out << c.name;
}

class PromptBrowseProposal : public testing::TestWithParam<ProposalCase> {};

TEST_P(PromptBrowseProposal, OpenDialogBelongsToThePromptAndCancellingKeepsTheEntry) {
    const ProposalCase& c = GetParam();
    auto launcher = startPromptingLauncher();
    const std::string& root = launcher->installation.root;
    // The launcher is already running, but it looks at these directories only after an entry or
    // Browse, so making them before the first action is early enough.
    makeBrowseFixtures(root);
    std::string typed = atRoot(c.typed, root);

    // Browse comes last because the Open dialog then takes over. The read before it supplies the
    // prompt's window, which the owner is compared with below.
    ProbeReport prompt = onPrompt(*launcher, {"type=" + typed, "read", "click=1001"});
    ASSERT_EQ(prompt.exitCode, 0u);
    ProbeReport open = onOpenDialog(*launcher, {"read", "cancel"});
    EXPECT_EQ(open.exitCode, 0u);
    EXPECT_EQ(open.value("caption"), openDialogTitle);
    EXPECT_EQ(open.values("filteritem"), std::vector<std::string>{"Java Executable"});
    EXPECT_EQ(open.value("filter"), "Java Executable");
    EXPECT_EQ(open.value("owner"), prompt.value("window"));
    EXPECT_EQ(open.value("filename"), c.fileName);
    EXPECT_EQ(open.value("folder"), c.folder);
    EXPECT_EQ(open.values("listed"), c.listed);

    ProbeReport after = onPrompt(*launcher, {"read", "click=2"});
    // The same window has to be there after the cancel: the prompt stayed open behind the Open
    // dialog and was not closed and created anew.
    EXPECT_EQ(after.value("window"), prompt.value("window"));
    EXPECT_EQ(editText(after), typed);
    EXPECT_EQ(after.value("focus"), std::to_string(editId));
    RunResult result = launcher->program->finish();
    EXPECT_EQ(result.exitCode, 1u);
}

INSTANTIATE_TEST_SUITE_P(Entries, PromptBrowseProposal,
                         testing::Values(ProposalCase{"file_with_trailing_backslash",
                                                      "{root}\\sdk\\bin\\java.exe\\",
                                                      "java.exe",
                                                      "bin",
                                                      {"java.exe"}},
                                         ProposalCase{"folder_with_trailing_backslash",
                                                      "{root}\\sdk\\jre\\",
                                                      "jre",
                                                      "sdk",
                                                      {"bin", "jre", "lib"}},
                                         ProposalCase{"only_one_backslash_removed",
                                                      "{root}\\sdk\\jre\\\\",
                                                      "",
                                                      "jre",
                                                      {"bin", "lib"}}),
                         [](const testing::TestParamInfo<ProposalCase>& info) {
                             return info.param.name;
                         });

struct PickCase {
    const char* name;
    const char* typed;    // before Browse; "{root}" is the installation's directory
    const char* picked;   // the file named in the Open dialog; "" keeps the proposal
    // The prompt shows the full path of the picked file. It is reduced to the SDK directory only
    // when the user confirms, so shown and javaHome differ in these cases.
    const char* shown;    // the prompt's entry afterwards
    const char* javaHome; // what the configuration file then names
};

void PrintTo(const PickCase& c, std::ostream* out) {
    *out << c.name;
}

class PromptBrowsePick : public testing::TestWithParam<PickCase> {};

TEST_P(PromptBrowsePick, PickedJavaExeBecomesItsSdkDirectory) {
    const PickCase& c = GetParam();
    auto launcher = startPromptingLauncher();
    const std::string& root = launcher->installation.root;
    makeBrowseFixtures(root);

    std::vector<std::string> typing;
    // With nothing to type, Browse is clicked on the prompt as it first appears, and the file
    // named in the Open dialog decides the result alone.
    if (*c.typed)
        typing.push_back("type=" + atRoot(c.typed, root));
    typing.push_back("click=1001");
    ASSERT_EQ(onPrompt(*launcher, typing).exitCode, 0u);
    // The action "file=" enters a path in the Open dialog, while "open" accepts what it proposes.
    // The second kind needs a typed path to a file, so that there is a name to accept.
    std::string pick = *c.picked ? "file=" + atRoot(c.picked, root) : "open";
    ASSERT_EQ(onOpenDialog(*launcher, {pick}).exitCode, 0u);

    // The entry is read before OK is clicked, since the dialog closes with the click. OK has to be
    // enabled by the pick itself, with no key pressed in the prompt.
    ProbeReport prompt = onPrompt(*launcher, {"read", "click=1"});
    EXPECT_EQ(editText(prompt), atRoot(c.shown, root));
    EXPECT_TRUE(okEnabled(prompt));
    EXPECT_EQ(prompt.value("focus"), std::to_string(editId));
    RunResult result = launcher->program->finish();
    EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
    // The launcher ends after starting another, so its exit is not the end of the work. The wait,
    // by the first launcher's process id, comes before the file is compared and before the
    // installation goes out of scope.
    EXPECT_TRUE(waitForProgramsStartedBy(launcher->processId())) << "the restarted launcher";
    EXPECT_EQ(readFile(launcher->configPath), configText(atRoot(c.javaHome, root)));
}

// The cases cover the java.exe of an SDK's bin, of its jre and of a later JDK. For
// {root}\apps\jre\bin\java.exe the stored home is {root}\apps, the directory that holds the jre.
INSTANTIATE_TEST_SUITE_P(
    Files, PromptBrowsePick,
    testing::Values(PickCase{"sdk_java", "", "{root}\\sdk\\bin\\java.exe",
                             "{root}\\sdk\\bin\\java.exe", "{root}\\sdk"},
                    PickCase{"sdk_runtime_java", "", "{root}\\sdk\\jre\\bin\\java.exe",
                             "{root}\\sdk\\jre\\bin\\java.exe", "{root}\\sdk"},
                    PickCase{"stand_alone_runtime", "", "{root}\\apps\\jre\\bin\\java.exe",
                             "{root}\\apps\\jre\\bin\\java.exe", "{root}\\apps"},
                    PickCase{"proposal_kept", "{root}\\sdk\\bin\\java.exe\\", "",
                             "{root}\\sdk\\bin\\java.exe", "{root}\\sdk"},
                    // A later JDK's only java.exe lies in its bin.
                    PickCase{"later_jdk_java", "", "{root}\\jdk17\\bin\\java.exe",
                             "{root}\\jdk17\\bin\\java.exe", "{root}\\jdk17"},
                    PickCase{"later_jdk_proposed", "{root}\\jdk17\\bin\\java.exe", "",
                             "{root}\\jdk17\\bin\\java.exe", "{root}\\jdk17"}),
    [](const testing::TestParamInfo<PickCase>& info) { return info.param.name; });

} // namespace
