// Hostile jvm.cfg files in the SDK that tavi, taviw and kaln are given: each
// run ends, without a crash, in an outcome the launchers define.
#include "hostile_support.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One jvm.cfg and the end it must lead to. The flags choose where it lies and what kind of home
// holds it; with none set it is the architecture's file in an older SDK.
struct JvmCfgCase {
    const char* name;
    std::string text; // the file's bytes
    // The rows expect 0 when a VM can be started, 2 when no listed VM can be used and 14 when a
    // kind is not accepted. Garbage rows take anyDefinedEnd, since random bytes are not tied to
    // one of these.
    int end;          // the exit code, or anyDefinedEnd
    std::string errHas;
    bool directory = false; // the architecture's jvm.cfg is a directory
    bool plain = false;     // in jre\lib, where an SDK without an architecture's has it
    bool later = false;     // lib\jvm.cfg of a home of JDK 9 and later
};

void PrintTo(const JvmCfgCase& c, std::ostream* os) {
    *os << c.name;
}

// Gives "-vm0 KNOWN", "-vm1 KNOWN" and so on, none of which names a VM that is there. Twenty
// thousand of them alone therefore end in 2, and in 0 once "-client KNOWN" follows.
std::string numberedEntries(const std::string& kind, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "-vm" + std::to_string(i) + " " + kind + "\n";
    return text;
}

// Message 2 follows these lines when no listed VM is there.
const char* const noVmFound = "WARNING: Cannot find default VM \"client\" at ";

std::vector<JvmCfgCase> jvmCfgCases() {
    std::vector<JvmCfgCase> cases = {
        {"empty_file", "", 2, noVmFound},
        {"binary_garbage", pseudoRandomBytes(65536, 11, "\x1A"), anyDefinedEnd, ""},
        {"binary_garbage_lines_of_dashes",
         repeated("-" + pseudoRandomBytes(40, 12, "\x1A\n\r\t ") + "\n", 200), anyDefinedEnd, ""},
        {"three_megabyte_kind", "-client " + std::string(3 << 20, 'k') + "\n", 14, ""},
        {"three_megabyte_blanks_after_the_entry", "-client KNOWN" + repeated(" \t", 3 << 19) + "\n",
         0, ""},
        {"three_megabyte_operand", "-client KNOWN " + std::string(3 << 20, 'o') + "\n", 0, ""},
        {"three_megabyte_name", "-" + std::string(3 << 20, 'n') + " KNOWN\n-client KNOWN\n", 0, ""},
        {"nul_in_the_kind", withNuls("-client KN\0OWN\n"), 14, ""},
        {"nul_after_the_entry", withNuls("-client KNOWN\0garbage here\n"), 0, ""},
        {"nul_bytes_only", std::string(1000, '\0'), 2, noVmFound},
        {"cr_only_line_ends", "-client KNOWN\r-server KNOWN\r", 14, ""},
        {"cr_lf_line_ends", "-client KNOWN\r\n-server KNOWN\r\n", 0, ""},
        {"blank_and_tab_lines", repeated(" \t\n\t\t\n   \n", 2000) + "-client KNOWN\n", 0, ""},
        {"dash_alone", "-\n-\t\n- \n-client KNOWN\n", 0, ""},
        {"name_alone", "-client\n", 2, noVmFound},
        {"empty_name", "- KNOWN\n-client KNOWN\n", 0, ""},
        {"kinds_in_any_case", "-client known\n-server KnOwN\n", 0, ""},
        {"unknown_kind", "-client BOGUS\n", 14, ""},
        // A 64-bit SDK's own jvm.cfg may mark the VM it lacks IGNORE: the
        // default VM is then missing.
        {"kind_of_later_sdks", "-server KNOWN\n-client IGNORE\n", sizeof(void*) == 8 ? 2 : 14, ""},
        {"kind_with_a_condition", "-client IF_SERVER_CLASS -server\n-server KNOWN\n", 14, ""},
        {"alias_without_operand", "-client ALIASED_TO\n", 0, ""},
        {"alias_to_a_dash", "-client ALIASED_TO -\n", 2, "ERROR: client VM is not supported.\n"},
        {"alias_to_itself", "-client ALIASED_TO -client\n", 0, ""},
        {"alias_to_an_absent_vm", "-client ALIASED_TO -server\n", 2, noVmFound},
        {"alias_out_of_the_sdk", "-client ALIASED_TO ..\\..\\..\\..\\x\n", 2, noVmFound},
        {"alias_chain", "-a ALIASED_TO -b\n-b ALIASED_TO -a\n-client ALIASED_TO -a\n", 2,
         noVmFound},
        {"warn_then_known", "-client WARN\n-client KNOWN\n", 0, ""},
        {"error_kind", "-client ERROR\n-client KNOWN\n", 2, "ERROR: client VM is not supported.\n"},
        {"hash_everywhere",
         "# comment\n#-client BOGUS\n-client KNOWN # trailing\n#\n##\n -#x KNOWN\n", 0, ""},
        {"format_specifiers", "-client %s%s%s%n\n", 14, ""},
        {"format_specifiers_as_names", "-%s%n KNOWN\n-%s ALIASED_TO -%n\n-client KNOWN\n", 0, ""},
        {"twenty_thousand_entries", numberedEntries("KNOWN", 20000) + "-client KNOWN\n", 0, ""},
        {"twenty_thousand_absent_entries", numberedEntries("KNOWN", 20000), 2, noVmFound},
        {"ten_thousand_times_the_same", repeated("-client KNOWN\n", 10000), 0, ""},
        {"ctrl_z_in_the_middle", "-client KNOWN\n\x1A-client BOGUS\n", 0, ""},
        {"ctrl_z_first", "\x1A-client KNOWN\n", 2, noVmFound},
        {"bytes_above_127", "-cl\xE9nt KNOWN\n-\xFF\xFE KNOWN\n-client KNOWN\n", 0, ""},
        {"kind_above_127", "-client KN\xD6WN\n", 14, ""},
        {"utf8_byte_order_mark", "\xEF\xBB\xBF-client KNOWN\n", 2, noVmFound},
        {"utf16_little_endian_with_bom", utf16("-client KNOWN\r\n", false), 2, noVmFound},
        {"utf16_big_endian_with_bom", utf16("-client KNOWN\r\n", true), 2, noVmFound},
        {"tab_separators", "-client\tKNOWN\t\n", 0, ""},
        {"control_characters", "-\x01\x02 KNOWN\n-client\x0B KNOWN\n-client KNOWN\n", 0, ""},
    };
    JvmCfgCase directory{"file_is_a_directory", "", 2, "WARNING: Could not find jvm.cfg! in '"};
    directory.directory = true;
    cases.push_back(directory);
    JvmCfgCase plainGarbage{"plain_location_binary_garbage", pseudoRandomBytes(65536, 13, "\x1A"),
                            anyDefinedEnd, ""};
    plainGarbage.plain = true;
    cases.push_back(plainGarbage);
    JvmCfgCase plainHuge{"plain_location_three_megabyte_line",
                         "-client KNOWN " + std::string(3 << 20, 'o') + "\n", 0, ""};
    plainHuge.plain = true;
    cases.push_back(plainHuge);
    std::vector<JvmCfgCase> later = {
        {"later_home_binary_garbage", pseudoRandomBytes(65536, 14, "\x1A"), anyDefinedEnd, ""},
        {"later_home_ignored_vms", "-server IGNORE\n-client KNOWN\n-x iGnOrE whatever\n", 0, ""},
        {"later_home_only_ignored", "-client IGNORE\n", 2, noVmFound},
        {"later_home_unknown_kind", "-client BOGUS\n", 14, ""},
        {"later_home_three_megabyte_line", "-client KNOWN " + std::string(3 << 20, 'o') + "\n", 0,
         ""},
        {"later_home_file_is_a_directory", "", 2, "WARNING: Could not find jvm.cfg! in '"},
    };
    for (JvmCfgCase& c : later) {
        c.later = true;
        c.directory = c.text.empty();
        cases.push_back(c);
    }
    return cases;
}

class HostileJvmCfg : public testing::TestWithParam<std::tuple<JvmCfgCase, Program>> {};

TEST_P(HostileJvmCfg, EndsInADefinedOutcome) {
    const JvmCfgCase& c = std::get<0>(GetParam());
    Program program = std::get<1>(GetParam());
    FixtureSdk sdk;
    // The SDK must be described in full before makeHostileSetup is given it. j2se and jdk9 are set
    // as opposites, so the home is of one kind only.
    sdk.jvmCfg = c.text;
    sdk.archCfg = !c.plain;
    sdk.j2se = !c.later;
    sdk.jdk9 = c.later;
    HostileSetup setup = makeHostileSetup(program, sdk);
    if (c.directory) {
        // Only two places are told apart: no plain row is a directory, so jre\lib needs no branch.
        // The file at the chosen path has to go before a directory can take its name.
        std::string cfg =
            setup.installation.jdk + (c.later ? std::string("\\lib\\jvm.cfg") : archJvmCfg());
        removeTree(cfg);
        ASSERT_TRUE(makeDirectories(cfg));
    }
    Outcome outcome = runHostile(setup, program, hostileRun(setup, program, {}));
    expectDefinedOutcome(outcome, c.end, c.errHas);
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostileJvmCfg,
                         testing::Combine(testing::ValuesIn(jvmCfgCases()),
                                          testing::ValuesIn(allPrograms())),
                         caseAndProgramName<JvmCfgCase>);

} // namespace
