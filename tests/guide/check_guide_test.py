#!/usr/bin/env python3
"""The guide's check catches each kind of difference between the guide and
the code: each case copies the sources and the guide, changes one thing in
either, and expects the check to name it.

  check_guide_test.py SOURCE_DIR
"""
import os
import re
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_guide  # noqa: E402

SOURCE = None

# (case, check, file, pattern, replacement, words of the expected problem).
# The pattern must match in the file; its first match is replaced.
CASES = [
    ("directive_missing_from_guide", "directives", "docs/configuration.md",
     r"^\| `SetBuiltRoot` \|.*\n", "", "directive setbuiltroot is in directiveTable but not"),
    ("directive_new_in_code", "directives", "common/directives.cpp",
     r'\{"setbuiltroot", SetBuiltRoot\},', '{"setbuiltroot", SetBuiltRoot},\n    {"setsplash", SetBuiltRoot},',
     "directive setsplash is in directiveTable but not"),
    ("directive_only_in_guide", "directives", "docs/configuration.md",
     r"^(\| `SetBuiltRoot` \|.*\n)", r"\1| `SetSplash` | a file | shows it | the last wins |\n",
     "directive SetSplash is in the table"),
    ("directive_without_example", "directives", "docs/configuration.md",
     r"```\nSetBuiltRoot [^\n]*\n```", "", "directive SetBuiltRoot has no example line"),
    ("message_missing_from_guide", "messages", "docs/messages.md",
     r"^\| 16 \|.*\n", "", "message 16 ('Unable to redirect console output') is in messageTable but not"),
    ("message_new_in_code", "messages", "common/messages.cpp",
     r'"Unable to redirect console output",', '"Unable to redirect console output",\n    "Unable to start %s",',
     "is in messageTable but not"),
    ("message_text_differs", "messages", "docs/messages.md",
     r"(\| 16 \| )Unable to redirect console output", r"\1Unable to redirect the console output",
     "message 16 reads"),
    ("message_line_break_lost", "messages", "docs/messages.md",
     r"please refer to the<br>", "please refer to the ", "message 2 reads"),
    ("message_placeholder_lost", "messages", "docs/messages.md",
     r"(\| 7 \|.*)\[\*path\*\]", r"\1[path]", "message 7 reads"),
    ("message_line_missing_from_guide", "details", "docs/messages.md",
     r"^\| 4 \| Run with -verbose.*\n", "",
     "the added line 'Run with -verbose to see every option the VM was given.' is in messageDetailTable but not"),
    ("message_line_new_in_code", "details", "common/messages.cpp",
     r'"Java home tried: %s",', '"Java home tried: %s",\n    "Java homes listed: %s",',
     "the added line 'Java homes listed: %s' is in messageDetailTable but not"),
    ("message_line_only_in_guide", "details", "docs/messages.md",
     r"^(\| 4 \| Run with -verbose.*\n)", r"\1| 4 | Free some memory. | always |\n",
     "the added line 'Free some memory.' of message 4 in messages.md is not in messageDetailTable"),
    ("message_line_placeholder_lost", "details", "docs/messages.md",
     r"In \*jvm\.cfg path\*, line", "In jvm.cfg, line",
     "the added line 'In %s, line %s' is in messageDetailTable but not"),
    ("option_missing_from_guide", "options", "docs/command-line.md",
     r"^\| `-multi` \|.*\n", "", "option -multi is in the code but not"),
    ("option_new_rule_in_code", "options", "common/command_line.cpp",
     r'if \(strcmp\(arg, "-multi"\) == 0\) \{',
     'if (strcmp(arg, "-quiet") == 0)\n            continue;\n        if (strcmp(arg, "-multi") == 0) {',
     "option -quiet is in the code but not"),
    ("option_only_in_guide", "options", "docs/command-line.md",
     r"^(\| `-multi` \|.*\n)", r"\1| `-splash` | yes | yes | yes | shows a picture |\n",
     "option -splash is in the table"),
    ("option_said_of_another_launcher", "options", "docs/command-line.md",
     r"^(\| `-console` \| yes \|) — ", r"\1 yes ",
     "option -console: command-line.md says taviw, tavi take it, the code says taviw"),
    ("option_windowed_only_in_code", "options", "ide/launcher_options.cpp",
     r'\{"-nomsgbox", false,', '{"-nomsgbox", true,',
     "option -nomsgbox: command-line.md says taviw, tavi, kaln take it, the code says taviw, kaln"),
    ("option_dropped_from_kaln", "options", "compiler/compiler_main.cpp",
     r' && strcmp\(argv\[i\], "-configure"\) != 0', "",
     "the code says taviw, tavi"),
    ("option_nomsgbox_denied_to_kaln_in_guide", "options", "docs/command-line.md",
     r"^(\| `-nomsgbox` \| yes \| yes \|) yes ", r"\1 — ",
     "option -nomsgbox: command-line.md says taviw, tavi take it, the code says taviw, tavi, kaln"),
    ("option_nomsgbox_dropped_from_kaln", "options", "compiler/compiler_main.cpp",
     r'strcmp\(argv\[i\], "-nomsgbox"\) == 0', "false",
     "option -nomsgbox: command-line.md says taviw, tavi, kaln take it, the code says taviw, tavi"),
    ("environment_variable_renamed", "environment", "common/config_file.cpp",
     r'environmentValue\("FERRANT_HOME"\)', 'environmentValue("FERRANT_ROOT")',
     "environment variable FERRANT_ROOT is read by the code but not"),
    ("environment_unattended_missing_from_guide", "environment", "docs/configuration.md",
     r"^\| `TAVI_NOMSGBOX` \|.*\n", "", "environment variable TAVI_NOMSGBOX is read by the code but not"),
    ("environment_java_home_no_longer_read", "environment", "common/machine_java_homes.cpp",
     r'environmentValue\("JAVA_HOME"\)', 'environmentValue("JDK_HOME")',
     "environment variable JAVA_HOME is in configuration.md but no program reads it"),
    ("unattended_line_changed_in_code", "diagnostics", "common/java_home.cpp",
     r"TAVI_NOMSGBOX=1 skips the prompt", "TAVI_NOMSGBOX=1 skipped the prompt",
     "TAVI_NOMSGBOX=1 skipped the prompt. Tried:' that common/java_home.cpp writes is nowhere"),
    ("verbose_line_missing_from_its_section", "verbose", "docs/command-line.md",
     r"^- `JVM path is <jvm\.dll>`.*\n", "",
     "the -verbose line 'JVM path is' that common/vm_library_win.cpp writes is not in the -verbose section"),
    ("verbose_line_new_in_code", "verbose", "common/vm_catalogue.cpp",
     r'printf\("VM chosen: ', 'printf("VM selected: ',
     "the -verbose line 'VM selected:' that common/vm_catalogue.cpp writes is not"),
    ("verbose_line_in_a_block_new_in_code", "verbose", "common/vm_catalogue.cpp",
     r'(if \(config\.verbose\)\s*)printf\("VM chosen: %s\\n", vm\);',
     r'\1{\n        printf("VM picked: %s\\n", vm);\n    }',
     "the -verbose line 'VM picked:' that common/vm_catalogue.cpp writes is not"),
    ("verbose_line_only_in_guide", "verbose", "docs/command-line.md",
     r"^(- `JVM path is <jvm\.dll>`.*\n)", r"\1- `Heap size is <size>` before the VM starts;\n",
     "the -verbose line 'Heap size is' is in the -verbose section of command-line.md but no program"),
    ("installer_key_dropped_from_guide", "registry", "docs/java-home.md",
     r"^   \| Azul Zulu \|.*\n", "",
     "installer key HKEY_LOCAL_MACHINE\\SOFTWARE\\Azul Systems\\Zulu\\<version> is nowhere"),
    ("diagnostic_new_in_code", "diagnostics", "common/directives.cpp",
     r"WARNING: Unknown directive: ", "WARNING: Unrecognised directive: ",
     "'WARNING: Unrecognised directive:' that common/directives.cpp writes is nowhere"),
    ("java_home_key_of_another_version", "registry", "common/registry_win.cpp",
     r"4\.7\.2\.Preview", "4.8.0", "HKEY_CURRENT_USER\\Software\\Ferrant\\Tavrin\\4.8.0\\JDKLocation is nowhere"),
    ("installer_key_new_in_code", "registry", "common/machine_java_homes.cpp",
     r'\{"SOFTWARE\\\\Microsoft\\\\JDK"', r'{"SOFTWARE\\\\Amazon Corretto\\\\JDK", "", "Path", false},\n    {"SOFTWARE\\\\Microsoft\\\\JDK"',
     "installer key HKEY_LOCAL_MACHINE\\SOFTWARE\\Amazon Corretto\\JDK\\<version> is nowhere"),
    ("installer_value_renamed", "registry", "common/machine_java_homes.cpp",
     r'"InstallationPath"', '"InstallPath"', "does not name its value InstallPath"),
    ("java_home_reason_new_in_code", "diagnostics", "common/machine_java_homes.cpp",
     r'"no jvm\.cfg"', '"no jvm.cfg at all"', "'no jvm.cfg at all' that common/machine_java_homes.cpp"),
    ("java_home_verdict_new_in_code", "diagnostics", "common/java_home.cpp",
     r'"offered in the prompt"', '"offered to the user"', "'offered to the user' that common/java_home.cpp"),
    ("file_type_renamed", "registry", "ide/file_types.cpp",
     r"Tavrin\.tvkFile", "Tavrin.tvwFile", "Tavrin.tvwFile\\Shell\\Open\\Command is nowhere"),
    ("link_to_a_missing_heading", "links", "docs/troubleshooting.md",
     r"desktop\.md#deferred-updates", "desktop.md#deferred-update", "has no such heading"),
    ("picture_missing", "links", "docs/java-home.md",
     r"java-home-prompt\.png", "java-home-dialog.png", "java-home-dialog.png, which does not exist"),
]


def copy_tree(destination):
    for room in ("common", "ide", "compiler", "docs"):
        shutil.copytree(os.path.join(SOURCE, room), os.path.join(destination, room))
    for name in ("README.md", "CONTRIBUTING.md"):
        if os.path.exists(os.path.join(SOURCE, name)):
            shutil.copy(os.path.join(SOURCE, name), destination)


class CheckerSeesEachFault(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="guide-check-")
        copy_tree(self.work)

    def tearDown(self):
        shutil.rmtree(self.work)

    def change(self, relative, pattern, replacement):
        path = os.path.join(self.work, relative)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        changed, count = re.subn(pattern, replacement, text, count=1, flags=re.M)
        self.assertEqual(count, 1, f"{relative} no longer has {pattern!r}: update the case")
        with open(path, "w", encoding="utf-8") as f:
            f.write(changed)

    def test_the_guide_as_it_is_agrees(self):
        self.assertEqual(check_guide.run(self.work, list(check_guide.CHECKS)), [])

    def test_each_change_is_named(self):
        for case, check, relative, pattern, replacement, expected in CASES:
            with self.subTest(case=case):
                shutil.rmtree(self.work)
                copy_tree(self.work)
                self.change(relative, pattern, replacement)
                problems = check_guide.run(self.work, [check])
                self.assertTrue(
                    any(expected in problem for problem in problems),
                    f"{case}: no problem names {expected!r}; the check said {problems}",
                )

    def test_a_guide_without_the_table_is_refused(self):
        self.change("docs/configuration.md", r"^\| Directive \|", "| Name |")
        with self.assertRaisesRegex(check_guide.GuideError, "0 tables headed 'directive'"):
            check_guide.run(self.work, ["directives"])

    def test_a_code_table_that_moved_is_refused(self):
        self.change("common/messages.cpp", r"messageTable\[messageCount\]", "messageTexts[messageCount]")
        with self.assertRaisesRegex(check_guide.GuideError, "the table messageTable was not found"):
            check_guide.run(self.work, ["messages"])


if __name__ == "__main__":
    SOURCE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
