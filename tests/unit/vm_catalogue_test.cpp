// jvm.cfg, the VM catalogue it fills, and the choice of the jvm.dll.
#include "allocation.h"
#include "architecture.h"
#include "directives.h"
#include "installation.h"
#include "launch_config.h"
#include "output_capture.h"
#include "process_flags.h"
#include "test_support.h"
#include "vm_catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes the alias table as text, so that one comparison checks names, targets and order together.
std::string pairsOf(const LaunchConfig& config) {
    std::string pairs;
    const VmAliasTable& table = config.vmAliases;
    // A pair takes two slots, the name at the even index and the target at the odd one. The walk
    // ends at the first null name or at the end of the slots; both checks are needed, because a
    // full table has no null slot. A name must have a target that is not null, though it may be
    // empty, as "(e,)" for an ERROR line.
    for (int32_t i = 0; i + 1 < table.slotCount && table.slots[i]; i += 2)
        pairs += "(" + std::string(table.slots[i]) + "," + table.slots[i + 1] + ")";
    return pairs;
}

struct JvmCfgCase {
    const char* name;
    // Parsed one after another into the same table, so a case can show the order of its entries
    // too.
    std::vector<const char*> lines;
    const char* pairs;
};

class JvmCfgLine : public testing::TestWithParam<JvmCfgCase> {};

TEST_P(JvmCfgLine, AddsItsEntry) {
    LaunchConfig config;
    for (const char* line : GetParam().lines)
        parseJvmCfgLine(config, line);
    EXPECT_EQ(pairsOf(config), GetParam().pairs);
}

// KNOWN makes the name its own target, ALIASED_TO takes the operand without its dash, WARN gives
// fvm and ERROR an empty target. An alias without an operand falls back to its own name. A line
// with a name and no kind is kept with the dash in both slots, so "-fvm" gives (-fvm,-fvm). Lines
// whose first character after blanks is # or anything but a dash add nothing, and a trailing
// carriage return is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, JvmCfgLine,
    testing::Values(
        JvmCfgCase{"kinds_in_order",
                   {"-client KNOWN", "-hotspot ALIASED_TO -client", "-classic WARN"},
                   "(client,client)(hotspot,client)(classic,fvm)"},
        JvmCfgCase{"blanks_and_tabs_between_words", {"-server \t  \tKNOWN"}, "(server,server)"},
        JvmCfgCase{"kinds_in_any_case",
                   {"-a known", "-b Aliased_To c", "-d wArN", "-e ErRoR"},
                   "(a,a)(b,c)(d,fvm)(e,)"},
        JvmCfgCase{"alias_without_operand", {"-x aliased_to"}, "(x,x)"},
        JvmCfgCase{"alias_operand_keeps_inner_blanks", {"-x aliased_to -my vm  "}, "(x,my vm)"},
        JvmCfgCase{"operand_after_known_ignored", {"-x KNOWN whatever else"}, "(x,x)"},
        JvmCfgCase{
            "name_only_keeps_its_dash", {"-fvm", "  -client\r"}, "(-fvm,-fvm)(-client,-client)"},
        JvmCfgCase{"ignored_lines",
                   {"# -client KNOWN", "   # -x KNOWN", "", "client KNOWN", "\t-server KNOWN\r\n"},
                   "(server,server)"}),
    [](const testing::TestParamInfo<JvmCfgCase>& info) { return info.param.name; });

// Later SDKs mark the VMs they no longer have IGNORE; elsewhere the kind is
// unknown.
TEST(JvmCfgLine, IgnoredVmJoinsNoTableWhereAllowed) {
    LaunchConfig config;
    // The last argument allows the IGNORE kind. The -x line comes after the ignored ones to show
    // that parsing goes on past them.
    for (const char* line :
         {"-server KNOWN", "-client IGNORE", "  -minimal iGnOrE  \r", "-x KNOWN"})
        parseJvmCfgLine(config, line, true);
    EXPECT_EQ(pairsOf(config), "(server,server)(x,x)");
    EXPECT_FALSE(isKnownVm(config, "client"));
}

TEST(JvmCfgLineDeathTest, IgnoreKindEndsWithMessage14WhereNotAllowed) {
    LaunchConfig config;
    // The statement runs in a child process, so the flag set inside it stays unchanged in this
    // one. The empty pattern matches whatever was printed; only the exit code is checked.
    EXPECT_EXIT(
        {
            noMessageBox = true;
            parseJvmCfgLine(config, "-client IGNORE");
        },
        testing::ExitedWithCode(14), "");
}

// The blank before the dash is no reason for the exit, since indented lines are accepted
// elsewhere; the kind IF_SERVER_CLASS is.
TEST(JvmCfgLineDeathTest, UnknownKindEndsWithMessage14) {
    LaunchConfig config;
    EXPECT_EXIT(
        {
            noMessageBox = true;
            parseJvmCfgLine(config, " -client IF_SERVER_CLASS -server");
        },
        testing::ExitedWithCode(14), "");
}

// Nine pairs need 18 slots, which gives 32. The lookup is case-sensitive and compares whole names,
// so neither "VM8" nor the prefix "vm" is found.
TEST(VmAliasTable, SlotCountIsAMultipleOf16AndNamesMatchExactly) {
    LaunchConfig config;
    for (int i = 0; i < 9; ++i)
        addVmAlias(config, ("vm" + std::to_string(i)).c_str(), "t");
    EXPECT_EQ(config.vmAliases.slotCount, 32);
    EXPECT_TRUE(isKnownVm(config, "vm8"));
    EXPECT_FALSE(isKnownVm(config, "VM8"));
    EXPECT_FALSE(isKnownVm(config, "vm"));
}

// A target names a directory, never a VM of its own: "-x" stays an
// application argument when x is only where another VM's library lies.
struct KnownVmCase {
    const char* name;
    std::vector<const char*> lines;
    // Given without the leading dash, as the table stores the names.
    const char* asked;
    bool known;
};

class KnownVm : public testing::TestWithParam<KnownVmCase> {};

TEST_P(KnownVm, IsANameOfTheTableNeverATarget) {
    LaunchConfig config;
    for (const char* line : GetParam().lines)
        parseJvmCfgLine(config, line);
    EXPECT_EQ(isKnownVm(config, GetParam().asked), GetParam().known);
}

// In target_of_a_later_pair the slots hold server, server, hotspot, client. A search through every
// slot would find client at index 3, so the lookup has to step over the targets. In
// name_after_an_alias the name sits at index 2, which shows that the search goes on past the first
// pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, KnownVm,
    testing::Values(KnownVmCase{"alias_name", {"-hotspot ALIASED_TO -client"}, "hotspot", true},
                    KnownVmCase{"alias_target", {"-hotspot ALIASED_TO -client"}, "client", false},
                    KnownVmCase{"warn_target", {"-classic WARN"}, "fvm", false},
                    KnownVmCase{"target_of_a_later_pair",
                                {"-server KNOWN", "-hotspot ALIASED_TO -client"},
                                "client",
                                false},
                    KnownVmCase{"name_after_an_alias",
                                {"-hotspot ALIASED_TO -client", "-server KNOWN"},
                                "server",
                                true}),
    [](const testing::TestParamInfo<KnownVmCase>& info) { return info.param.name; });

// The table after n pairs: its slot count, the pairs in order with every
// unused slot none after them, and each name found.
struct TableSizeCase {
    int pairs;
    // Counts slots, not pairs, so it is at least twice the number of pairs.
    int32_t slotCount;
};

class VmAliasTableSize : public testing::TestWithParam<TableSizeCase> {};

TEST_P(VmAliasTableSize, KeepsItsPairsFirstAndInOrder) {
    LaunchConfig config;
    int pairs = GetParam().pairs;
    // The strings passed in are gone after each call, so the checks below hold only if the table
    // keeps copies of its own.
    for (int i = 0; i < pairs; ++i)
        addVmAlias(config, ("vm" + std::to_string(i)).c_str(), ("dir" + std::to_string(i)).c_str());
    const VmAliasTable& table = config.vmAliases;
    // Fatal on a mismatch, because the loops below index the slots and rely on there being enough
    // of them.
    ASSERT_EQ(table.slotCount, GetParam().slotCount);
    for (int i = 0; i < pairs; ++i) {
        ASSERT_STREQ(table.slots[2 * i], ("vm" + std::to_string(i)).c_str());
        ASSERT_STREQ(table.slots[2 * i + 1], ("dir" + std::to_string(i)).c_str());
    }
    // Null in the unused slots is what tells a reader of the table, such as pairsOf, where the
    // pairs end.
    for (int32_t i = 2 * pairs; i < table.slotCount; ++i)
        ASSERT_EQ(table.slots[i], nullptr) << "slot " << i;
    EXPECT_TRUE(isKnownVm(config, "vm0"));
    EXPECT_TRUE(isKnownVm(config, ("vm" + std::to_string(pairs - 1)).c_str()));
    // The name that would come next is not there, so the lookup ends properly after the last pair,
    // also when the table is full.
    EXPECT_FALSE(isKnownVm(config, ("vm" + std::to_string(pairs)).c_str()));
}

// The sizes lie on both sides of each step: 8 pairs fill 16 slots exactly and the ninth brings 32,
// 16 pairs fill those and the seventeenth brings 64. 1000 pairs need 2000 slots and get 2048.
INSTANTIATE_TEST_SUITE_P(Pairs, VmAliasTableSize,
                         testing::Values(TableSizeCase{1, 16}, TableSizeCase{8, 16},
                                         TableSizeCase{9, 32}, TableSizeCase{16, 32},
                                         TableSizeCase{17, 64}, TableSizeCase{1000, 2048}),
                         [](const testing::TestParamInfo<TableSizeCase>& info) {
                             return std::to_string(info.param.pairs) + "_pairs";
                         });

// How often the slots move: a table that grows by a fixed step copies its
// slots once per step, and adding a long jvm.cfg then takes time that grows
// with the square of its length.
const VmAliasTable* watchedTable = nullptr;
// Kept at namespace scope because the allocator hook is a plain function pointer and cannot carry
// state of its own.
int slotMoves = 0;
void* (*realAllocator)(void*, size_t) = nullptr;

// Counts a call only when it resizes the watched table's current slots. Other blocks, such as the
// copied names, are passed on uncounted, and so is the first allocation, which has no old block.
void* countingAllocator(void* block, size_t size) {
    // The comparison is made before the real allocator runs, while the table still points at the
    // old block. The slots pointer is read anew on each call, since it changes whenever the table
    // moves.
    if (watchedTable && block && block == watchedTable->slots)
        ++slotMoves;
    return realAllocator(block, size);
}

TEST(VmAliasTable, GrowsInFewSteps) {
    LaunchConfig config;
    // The real allocator must be saved before the hook goes in, because the hook forwards to it;
    // the watched table and the counter are set first for the same reason.
    realAllocator = memoryAllocator;
    watchedTable = &config.vmAliases;
    slotMoves = 0;
    memoryAllocator = countingAllocator;
    for (int i = 0; i < 20000; ++i)
        addVmAlias(config, "vm", "dir");
    // Put back before any check, so that later tests allocate without the hook. The watched
    // pointer is cleared too, as it refers to a local variable of this test.
    memoryAllocator = realAllocator;
    watchedTable = nullptr;
    EXPECT_EQ(config.vmAliases.slotCount % 16, 0);
    // 20,000 pairs take two slots each, so fewer than 40,000 would mean that pairs were lost.
    EXPECT_GE(config.vmAliases.slotCount, 40000);
    // Doubling from 16 slots to 40,000 takes 12 moves; steps of 16 take 2,500.
    EXPECT_LE(slotMoves, 16);
}

// A fixture runtime with the VM directories given; the catalogue is read from
// its jvm.cfg through loadVmCatalogue.
struct Chooser {
    Installation installation;
    LaunchConfig config;
    // What the catalogue and the choice wrote to standard error, in the order it was written.
    std::string err;
    char* chosen = nullptr;
    // Frees the chosen path, which the struct owns. Pass a Chooser by reference: a copy would free
    // the same text a second time.
    ~Chooser() { free(chosen); }
};

// Runs the steps in the order they depend on each other: make the fixture, set the Java home, read
// its catalogue, name a VM if one is given, choose the library. A null vmName leaves the choice to
// the default, fvm. The results stay in the Chooser for the caller to check.
void loadAndChoose(Chooser& chooser, const FixtureSdk& sdk, const char* vmName) {
    chooser.installation = makeInstallation(sdk);
    applyDirective(chooser.config, SetJavaHome, chooser.installation.jdk.c_str());
    // Only the program's name, so no option on the command line can replace the Java home set
    // above.
    char* argv[] = {const_cast<char*>("tavi.exe")};
    chooser.err = captureStandardError(chooser.installation.root + "\\err.txt", [&] {
        loadVmCatalogue(chooser.config, 1, argv);
        if (vmName)
            applyDirective(chooser.config, SetJavaVM, vmName);
        chooser.chosen = chooseVmLibrary(chooser.config);
    });
}

// A new record with that Java home, once loadVmCatalogue has read it.
LaunchConfig catalogueOf(const std::string& home) {
    LaunchConfig config;
    // The home has to be set before the read, since jvm.cfg is looked for below it. Nothing is
    // captured here, so warnings go to the test's own standard error.
    applyDirective(config, SetJavaHome, home.c_str());
    char* argv[] = {const_cast<char*>("tavi.exe")};
    loadVmCatalogue(config, 1, argv);
    return config;
}

struct ChoiceCase {
    const char* name;
    const char* jvmCfg;
    // The VMs whose jvm.dll the fixture really has. It is independent of jvmCfg, so a case can
    // list a VM that is missing or have one that is not listed.
    std::vector<std::string> vmDirectories;
    const char* vmName; // nullptr: none chosen
    const char* chosen; // below the Java home, "" for none
    const char* err;    // {home} is the Java home
};

class ChooseVmLibrary : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseVmLibrary, PicksTheVmOrTheFirstPresent) {
    const ChoiceCase& c = GetParam();
    // The defaults give the J2SE layout, which is why the expected paths of these cases begin with
    // \jre\bin.
    FixtureSdk sdk;
    sdk.jvmCfg = c.jvmCfg;
    sdk.vmDirectories = c.vmDirectories;
    Chooser chooser;
    loadAndChoose(chooser, sdk, c.vmName);
    std::string home = chooser.installation.jdk;
    // A null result and an expected "" both become an empty string. The home is put in front only
    // where a library is expected, so a case without one does not compare against the bare home.
    EXPECT_EQ(chooser.chosen ? std::string(chooser.chosen) : "",
              *c.chosen ? home + c.chosen : std::string());
    EXPECT_EQ(chooser.err, expand(c.err, {{"home", home}}));
}

// In missing_default_falls_back jvm.cfg lists fvm, server and client; fvm has no directory, so
// server is taken, by the order of jvm.cfg and not of the directories. later_pair_of_the_same_name
// passes over the missing gone and takes client without a warning. marked_error_stops_at_once
// chooses nothing, although both libraries exist and client could be used. nothing_present prints
// the warning first, then the error.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseVmLibrary,
    testing::Values(ChoiceCase{"named_vm",
                               "-client KNOWN\n-server KNOWN\n",
                               {"client", "server"},
                               "server",
                               "\\jre\\bin\\server\\jvm.dll",
                               ""},
                    ChoiceCase{"alias_to_another_directory",
                               "-hotspot ALIASED_TO -client\n",
                               {"client"},
                               "hotspot",
                               "\\jre\\bin\\client\\jvm.dll",
                               ""},
                    ChoiceCase{"default_is_fvm",
                               "-client KNOWN\n-fvm KNOWN\n",
                               {"client", "fvm"},
                               nullptr,
                               "\\jre\\bin\\fvm\\jvm.dll",
                               ""},
                    ChoiceCase{"missing_default_falls_back",
                               "-fvm KNOWN\n-server KNOWN\n-client KNOWN\n",
                               {"client", "server"},
                               nullptr,
                               "\\jre\\bin\\server\\jvm.dll",
                               "WARNING: Cannot find default VM \"fvm\" at {home}\n"
                               "         using server instead.\n"},
                    ChoiceCase{"name_in_other_case_not_found",
                               "-client KNOWN\n",
                               {"client"},
                               "Client",
                               "\\jre\\bin\\client\\jvm.dll",
                               "WARNING: Cannot find default VM \"Client\" at {home}\n"
                               "         using client instead.\n"},
                    ChoiceCase{"later_pair_of_the_same_name",
                               "-x ALIASED_TO -gone\n-x ALIASED_TO -client\n",
                               {"client"},
                               "x",
                               "\\jre\\bin\\client\\jvm.dll",
                               ""},
                    ChoiceCase{"marked_error_stops_at_once",
                               "-server ERROR\n-client KNOWN\n",
                               {"client", "server"},
                               "server",
                               "",
                               "ERROR: server VM is not supported.\n"},
                    ChoiceCase{"nothing_present",
                               "-client KNOWN\n",
                               {},
                               "client",
                               "",
                               "WARNING: Cannot find default VM \"client\" at {home}\n"
                               "ERROR: Cannot find VM at: {home}\nAborting!\n"}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Homes of JDK 9 and later: lib\jvm.cfg, the VMs in bin.

FixtureSdk laterSdk(const char* jvmCfg, const std::vector<std::string>& vmDirectories) {
    // Turns the J2SE layout off and the later one on, since a home with both is read as J2SE.
    FixtureSdk sdk;
    sdk.j2se = false;
    sdk.jdk9 = true;
    sdk.jvmCfg = jvmCfg;
    sdk.vmDirectories = vmDirectories;
    return sdk;
}

// The comment line and the IGNORE entry are both skipped, so server is the only VM in the table.
const char* const laterJvmCfg = "# the JDK's own\n-server KNOWN\n-client IGNORE\n";

class LaterHomeVmLibrary : public testing::TestWithParam<ChoiceCase> {};

TEST_P(LaterHomeVmLibrary, IsTakenFromBin) {
    const ChoiceCase& c = GetParam();
    Chooser chooser;
    // The same steps as for a J2SE home; only the fixture differs, so the layout has to be
    // recognised from the home itself.
    loadAndChoose(chooser, laterSdk(c.jvmCfg, c.vmDirectories), c.vmName);
    std::string home = chooser.installation.jdk;
    EXPECT_EQ(chooser.chosen ? std::string(chooser.chosen) : "",
              *c.chosen ? home + c.chosen : std::string());
    EXPECT_EQ(chooser.err, expand(c.err, {{"home", home}}));
}

// In ignored_vm_asked_for the client library is present, but its IGNORE line kept it out of the
// table, so the choice warns and falls back to server. In listed_vm_missing the client library is
// present too and is not used, because jvm.cfg does not list it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaterHomeVmLibrary,
    testing::Values(
        ChoiceCase{"named_vm", laterJvmCfg, {"server"}, "server", "\\bin\\server\\jvm.dll", ""},
        ChoiceCase{"default_falls_back_to_the_first",
                   laterJvmCfg,
                   {"server"},
                   nullptr,
                   "\\bin\\server\\jvm.dll",
                   "WARNING: Cannot find default VM \"fvm\" at {home}\n"
                   "         using server instead.\n"},
        ChoiceCase{"ignored_vm_asked_for",
                   laterJvmCfg,
                   {"server", "client"},
                   "client",
                   "\\bin\\server\\jvm.dll",
                   "WARNING: Cannot find default VM \"client\" at {home}\n"
                   "         using server instead.\n"},
        ChoiceCase{"listed_vm_missing",
                   "-server KNOWN\n",
                   {"client"},
                   "server",
                   "",
                   "WARNING: Cannot find default VM \"server\" at {home}\n"
                   "ERROR: Cannot find VM at: {home}\nAborting!\n"}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

TEST(VmCatalogue, LaterHomeReadsLibJvmCfgAlone) {
    Chooser chooser;
    // Run first to make the home; the extra files are added afterwards and catalogueOf then reads
    // it again into a new record.
    loadAndChoose(chooser, laterSdk("-server KNOWN\n", {"server"}), "server");
    // Files of the J2SE layout that a later home never has are not read.
    writeFile(chooser.installation.jdk + archJvmCfg(), "-old KNOWN\n");
    writeFile(chooser.installation.jdk + "\\jre\\lib\\jvm.cfg", "-older KNOWN\n");
    EXPECT_EQ(pairsOf(catalogueOf(chooser.installation.jdk)), "(server,server)");
}

// Nothing but the layout flags makes this home different, and both the library below jre\bin and
// the archives on the class path follow the J2SE rules.
TEST(VmCatalogue, HomeOfBothLayoutsIsReadAsJ2se) {
    FixtureSdk sdk = laterSdk("-server KNOWN\n", {"server"});
    sdk.j2se = true;
    Chooser chooser;
    loadAndChoose(chooser, sdk, "server");
    std::string home = chooser.installation.jdk;
    EXPECT_EQ(textOrNone(chooser.chosen), home + "\\jre\\bin\\server\\jvm.dll");
    EXPECT_EQ(std::string(chooser.config.classPath.text),
              home + "\\lib\\tools.jar;" + home + "\\lib\\dt.jar");
}

// The 64-bit SDKs of the J2SE layout mark the client VM they lack IGNORE in
// jre\lib\amd64\jvm.cfg; a 32-bit SDK's jvm.cfg knows no such kind.
TEST(VmCatalogue, ArchitectureJvmCfgOfA64BitSdkMayIgnoreAVm) {
    FixtureSdk sdk;
    sdk.jvmCfg = "-server KNOWN\n-client IGNORE\n";
    sdk.vmDirectories = {"server"};
    Installation installation = makeInstallation(sdk);
    // The same jvm.cfg has two right outcomes, depending on the launcher under test: the ignored
    // VM is left out, or the process ends with exit code 14. That exit happens in a child process,
    // so the test itself goes on.
    if (launcherArchitecture.jvmCfgIgnores) {
        EXPECT_EQ(pairsOf(catalogueOf(installation.jdk)), "(server,server)");
    } else {
        EXPECT_EXIT(
            {
                noMessageBox = true;
                catalogueOf(installation.jdk);
            },
            testing::ExitedWithCode(14), "");
    }
}

TEST(VmCatalogue, UnreadableLibJvmCfgIsNamedInTheWarning) {
    Chooser chooser;
    chooser.installation = makeInstallation(laterSdk("", {"server"}));
    std::string home = chooser.installation.jdk;
    // A directory takes the place of the file, so the name exists but cannot be read as a file.
    // The home still counts as a later one, and the warning must name lib\jvm.cfg and not the J2SE
    // path.
    removeTree(home + "\\lib\\jvm.cfg");
    ASSERT_TRUE(makeDirectories(home + "\\lib\\jvm.cfg"));
    applyDirective(chooser.config, SetJavaHome, home.c_str());
    char* argv[] = {const_cast<char*>("tavi.exe")};
    std::string err = captureStandardError(chooser.installation.root + "\\err.txt",
                                           [&] { loadVmCatalogue(chooser.config, 1, argv); });
    EXPECT_EQ(err, "WARNING: Could not find jvm.cfg! in '" + home + "\\lib\\jvm.cfg'\n");
}

struct ArchiveCase {
    const char* name;
    std::vector<std::string> present; // below the home
    // The whole class path in its order, with ide.jar in front because it is added before the
    // catalogue is read.
    std::string classPath;            // {home} expands
};

class LaterHomeArchives : public testing::TestWithParam<ArchiveCase> {};

TEST_P(LaterHomeArchives, JoinTheClassPathOnlyWhenPresent) {
    const ArchiveCase& c = GetParam();
    Chooser chooser;
    chooser.installation = makeInstallation(laterSdk("-server KNOWN\n", {"server"}));
    std::string home = chooser.installation.jdk;
    // The archives are written before the catalogue is read, because that is when their presence
    // decides whether they join the class path.
    for (const std::string& file : c.present)
        writeFile(home + file, "PK");
    applyDirective(chooser.config, AddJavaLibFile, "ide.jar");
    applyDirective(chooser.config, SetJavaHome, home.c_str());
    char* argv[] = {const_cast<char*>("tavi.exe")};
    loadVmCatalogue(chooser.config, 1, argv);
    EXPECT_EQ(std::string(chooser.config.classPath.text), expand(c.classPath, {{"home", home}}));
}

// With neither archive the class path stays "ide.jar" alone, without a trailing semicolon; with
// both, tools.jar comes before dt.jar.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaterHomeArchives,
    testing::Values(ArchiveCase{"none", {}, "ide.jar"},
                    ArchiveCase{
                        "tools_only", {"\\lib\\tools.jar"}, "ide.jar;{home}\\lib\\tools.jar"},
                    ArchiveCase{"both",
                                {"\\lib\\tools.jar", "\\lib\\dt.jar"},
                                "ide.jar;{home}\\lib\\tools.jar;{home}\\lib\\dt.jar"}),
    [](const testing::TestParamInfo<ArchiveCase>& info) { return info.param.name; });

TEST(VmCatalogue, ArchitectureFileIsReadInsteadOfThePlainOne) {
    FixtureSdk sdk;
    sdk.jvmCfg = "-client KNOWN\n";
    Chooser chooser;
    loadAndChoose(chooser, sdk, "client");
    // Added once the fixture stands, so that both files exist. The names differ, so an entry
    // called plain in the result would show that the wrong file was read or that the two were
    // merged.
    writeFile(chooser.installation.jdk + "\\jre\\lib\\jvm.cfg", "-plain KNOWN\n");
    EXPECT_EQ(pairsOf(catalogueOf(chooser.installation.jdk)), "(client,client)");
}

TEST(VmCatalogue, PlainFileWhenThereIsNoArchitectureOne) {
    FixtureSdk sdk;
    sdk.jvmCfg = "-server KNOWN\n";
    // Leaves out the architecture's own jvm.cfg, so the only one is jre\lib\jvm.cfg.
    sdk.archCfg = false;
    Chooser chooser;
    loadAndChoose(chooser, sdk, "server");
    EXPECT_EQ(pairsOf(chooser.config), "(server,server)");
}

TEST(VmCatalogue, WithoutJvmCfgWarnsAndFindsNoVm) {
    Chooser chooser;
    chooser.installation = makeInstallation();
    std::string home = chooser.installation.jdk;
    // Takes away the architecture's file; no plain one is there either. The warning names the
    // plain path.
    DeleteFileA((home + archJvmCfg()).c_str());
    applyDirective(chooser.config, SetJavaHome, home.c_str());
    char* argv[] = {const_cast<char*>("tavi.exe")};
    // Both calls share one capture, so the text also fixes the order: the missing jvm.cfg, then
    // the missing default VM, then the error. No VM was named, which is why the default fvm
    // appears.
    std::string err = captureStandardError(chooser.installation.root + "\\err.txt", [&] {
        loadVmCatalogue(chooser.config, 1, argv);
        chooser.chosen = chooseVmLibrary(chooser.config);
    });
    EXPECT_EQ(chooser.chosen, nullptr);
    EXPECT_EQ(err, "WARNING: Could not find jvm.cfg! in '" + home + "\\jre\\lib\\jvm.cfg'\n" +
                       "WARNING: Cannot find default VM \"fvm\" at " + home + "\n" +
                       "ERROR: Cannot find VM at: " + home + "\nAborting!\n");
    EXPECT_STREQ(chooser.config.vmName, "fvm");
}

TEST(VmCatalogue, AddsTheSdkArchivesAfterTheClassPath) {
    Chooser chooser;
    chooser.installation = makeInstallation();
    std::string home = chooser.installation.jdk;
    applyDirective(chooser.config, AddJavaLibFile, "ide.jar");
    // A home that must not be used in the end: the option on the command line below replaces it.
    applyDirective(chooser.config, SetJavaHome, "nowhere");
    // The trailing backslash is there on purpose; the stored Java home must come out without it,
    // or the paths built from it would hold two in a row.
    std::string arg = "--SETJAVAHOME=" + home + "\\";
    // The arguments are writable char pointers, so the option points into the string itself, which
    // has to outlive the call.
    char* argv[] = {const_cast<char*>("tavi.exe"), &arg[0]};
    loadVmCatalogue(chooser.config, 2, argv);
    EXPECT_STREQ(chooser.config.javaHome, home.c_str());
    // The archives come from the home given on the command line, so that option is applied before
    // they are added, and they follow the entry that was already there.
    EXPECT_EQ(std::string(chooser.config.classPath.text),
              "ide.jar;" + home + "\\lib\\tools.jar;" + home + "\\lib\\dt.jar");
}

} // namespace
