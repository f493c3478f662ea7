#!/usr/bin/env python3
"""Checks the user guide (docs/) against the programs' own tables.

  check_guide.py SOURCE_DIR CHECK...

CHECK is one of: directives, options, messages, details, environment,
diagnostics, verbose, registry, links, or all. Each reads the code's tables
(directiveTable, messageTable and the lines a message adds
(messageDetailTable), the launcher option table, the command-line rules, the help
text, the environment variables read, the lines written to the standard
streams and those only -verbose writes, the registry keys) and the guide's tables, and names every
difference. Exit code 1 when there is
one, 2 when a table cannot be found at all.
"""
import html
import os
import re
import sys

LAUNCHERS = ("taviw", "tavi", "kaln")
IDE_LAUNCHERS = {"taviw", "tavi"}
ALL_LAUNCHERS = set(LAUNCHERS)

# A C string literal, its escapes not yet decoded.
LITERAL = r'"(?:[^"\\\n]|\\.)*"'


class GuideError(Exception):
    """A table or a source file the check needs is not where it should be."""


def read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError as error:
        raise GuideError(f"cannot read {path}: {error.strerror}")


def decode_literal(literal):
    """The text of one C string literal (its quotes included)."""
    escapes = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "'": "'", "?": "?"}
    body = literal[1:-1]
    return re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), m.group(1)), body)


def strip_comments(code):
    """C++ code without its comments; string literals are left whole."""
    pattern = re.compile(LITERAL + r"|//[^\n]*|/\*.*?\*/", re.S)
    return pattern.sub(lambda m: m.group(0) if m.group(0).startswith('"') else " ", code)


def initializer(code, name, path):
    """The text between the braces of `name[...] = { ... };`."""
    match = re.search(re.escape(name) + r"\s*\[[^\]]*\]\s*=\s*\{(.*?)\n\};", code, re.S)
    if not match:
        raise GuideError(f"{path}: the table {name} was not found")
    return match.group(1)


def joined_literals(text):
    """The comma-separated entries of an initializer, each the joined
    text of its adjacent string literals."""
    entries, current, seen = [], "", False
    for token in re.finditer(LITERAL + r"|,|\S", text):
        value = token.group(0)
        if value == ",":
            if seen:
                entries.append(current)
            current, seen = "", False
        elif value.startswith('"'):
            current += decode_literal(value)
            seen = True
    if seen:
        entries.append(current)
    return entries


def source(src, relative):
    path = os.path.join(src, relative)
    return strip_comments(read(path)), path


def product_sources(src):
    """Every C++ file of the three programs."""
    for room in ("common", "ide", "compiler"):
        directory = os.path.join(src, room)
        for name in sorted(os.listdir(directory)):
            if name.endswith(".cpp"):
                yield os.path.join(room, name)


# What the code says -------------------------------------------------------


def code_directives(src):
    code, path = source(src, "common/directives.cpp")
    body = initializer(code, "directiveTable", path)
    names = re.findall(r'\{\s*"([^"]+)"\s*,\s*\w+\s*\}', body)
    if not names:
        raise GuideError(f"{path}: directiveTable has no entries")
    return names


def code_messages(src):
    code, path = source(src, "common/messages.cpp")
    texts = joined_literals(initializer(code, "messageTable", path))
    if not texts:
        raise GuideError(f"{path}: messageTable has no entries")
    return dict(enumerate(texts))


def code_message_details(src):
    code, path = source(src, "common/messages.cpp")
    texts = joined_literals(initializer(code, "messageDetailTable", path))
    if not texts:
        raise GuideError(f"{path}: messageDetailTable has no entries")
    return texts


def help_options(src):
    """The options the help text lists, by the names the launchers match."""
    code, path = source(src, "common/help.cpp")
    match = re.search(r"helpText\s*=\s*((?:" + LITERAL + r"\s*)+);", code)
    if not match:
        raise GuideError(f"{path}: helpText was not found")
    text = "".join(decode_literal(m) for m in re.findall(LITERAL, match.group(1)))
    options = set()
    for line in text.splitlines():
        if not line.startswith("-"):
            continue
        word = line.split()[0]
        if word.startswith("-conf[igure]"):
            options.update({"-conf", "-configure"})
        else:
            options.add(option_name(word))
    return options


def option_name(written):
    """The text a launcher matches: a form like -J<flag> or -pid:<id> is
    matched by what stands before its placeholder."""
    return re.split(r"[<\s]", written, maxsplit=1)[0]


def code_options(src):
    """Every option, with the launchers that take it."""
    options = {}

    def add(name, launchers):
        options.setdefault(name, set()).update(launchers)

    code, path = source(src, "ide/launcher_options.cpp")
    rows = re.findall(r'\{\s*"(-[^"]+)"\s*,\s*(true|false)\s*,', initializer(code, "launcherOptions", path))
    if not rows:
        raise GuideError(f"{path}: launcherOptions has no rows")
    for name, windowed_only in rows:
        add(name, {"taviw"} if windowed_only == "true" else IDE_LAUNCHERS)
    early = re.findall(r'startsWith\(\s*argv\[i\]\s*,\s*"([^"]+)"\s*\)', code)
    if not early:
        raise GuideError(f"{path}: the early options (startsWith(argv[i], ...)) were not found")
    for name in early:
        add(name, IDE_LAUNCHERS)

    code, path = source(src, "common/command_line.cpp")
    rules = re.findall(r'\b(?:strcmp|startsWith)\(\s*arg\s*,\s*"([^"]+)"\s*\)', code)
    if not rules:
        raise GuideError(f"{path}: no command-line rule (strcmp(arg, ...)) was found")
    for name in rules:
        add(name, ALL_LAUNCHERS)
    if "isKnownVm(" in code:
        add("-", ALL_LAUNCHERS)  # '-' and a VM name of jvm.cfg

    code, path = source(src, "compiler/compiler_main.cpp")
    for name in re.findall(r'strcmp\(\s*argv\[i\]\s*,\s*"([^"]+)"\s*\)', code):
        add(name, {"kaln"})

    # The help also lists VM names and arguments for the IDE, which every
    # launcher passes on by its command-line rules.
    for name in help_options(src):
        if name not in options:
            add(name, ALL_LAUNCHERS)
    return options


def code_environment(src):
    names = set()
    for relative in product_sources(src):
        code, _ = source(src, relative)
        names.update(re.findall(r'environmentValue\(\s*"([^"]+)"\s*\)', code))
    return names


def code_diagnostics(src):
    """The fixed parts of every line written with printf or to stderr:
    each piece between conversions and line breaks."""
    pieces = {}
    call = re.compile(r"(?:\bfprintf\(\s*stderr\s*,|\bprintf\()\s*((?:" + LITERAL + r"\s*)+)")
    for relative in product_sources(src):
        code, _ = source(src, relative)
        for match in call.finditer(code):
            text = "".join(decode_literal(m) for m in re.findall(LITERAL, match.group(1)))
            for piece in re.split(r"%[-+ #0-9.]*[a-zA-Z]*|\n", text):
                piece = " ".join(piece.split())
                if len(piece) >= 4:
                    pieces.setdefault(piece, relative)
    return pieces


def code_verbose_lines(src):
    """The lines only -verbose writes, each by its fixed start (the text
    before its first conversion): the printf calls that an
    `if (... verbose ...)` guards."""
    lines = {}
    call = re.compile(r"\bif\s*\(([^;{}]*\bverbose\b[^;{}]*)\)\s*\{?\s*printf\(\s*((?:" + LITERAL + r"\s*)+)")
    for relative in product_sources(src):
        code, _ = source(src, relative)
        for match in call.finditer(code):
            text = "".join(decode_literal(m) for m in re.findall(LITERAL, match.group(2)))
            start = " ".join(re.split(r"%[-+ #0-9.]*[a-zA-Z]*|\n", text.lstrip("\n"))[0].split())
            if len(start) >= 4:
                lines.setdefault(start, relative)
    return lines


def code_java_home_verdicts(src):
    """The texts a Java home's -verbose line and the unattended line give as
    its source and verdict: the literals of the calls that note a home tried,
    and those of the functions that say why a home does not count."""
    pieces = {}
    relative = "common/java_home.cpp"
    code, _ = source(src, relative)
    texts = []
    for call in re.finditer(r"(?<!void )(?<!bool )\b(?:noteJavaHome|tryJavaHome)\((.*?)\);", code, re.S):
        texts += re.findall(LITERAL, call.group(1))
    relative_machine = "common/machine_java_homes.cpp"
    code, path = source(src, relative_machine)
    bodies = re.findall(r"\n\S[^\n]*\b(?:javaHomeLayoutRejection|javaHomeRejection|otherArchitecture)"
                        r"\([^\n]*\{\n(.*?)\n\}", code, re.S)
    if not bodies:
        raise GuideError(f"{path}: the functions that judge a Java home were not found")
    machine_texts = [t for body in bodies for t in re.findall(LITERAL, body)]
    for where, found in ((relative, texts), (relative_machine, machine_texts)):
        for literal in found:
            piece = " ".join(decode_literal(literal).split())
            if len(piece) >= 4 and not piece.startswith("\\"):
                pieces.setdefault(piece, where)
    return pieces


def code_installer_keys(src):
    """The JDK installers' keys the launchers read below HKEY_LOCAL_MACHINE,
    as (key, value name)."""
    code, path = source(src, "common/machine_java_homes.cpp")
    entries = re.findall(r"\{\s*(" + LITERAL + r")\s*,\s*(" + LITERAL + r")\s*,\s*(" + LITERAL + r")\s*,",
                         initializer(code, "installerKeys", path))
    if not entries:
        raise GuideError(f"{path}: installerKeys has no entries")
    return [("HKEY_LOCAL_MACHINE\\" + decode_literal(key) + "\\<version>" + decode_literal(below),
             decode_literal(value)) for key, below, value in entries]


def code_registry_keys(src):
    """The registry keys the launchers read and write, as a user writes
    them: the Java home's key under HKEY_CURRENT_USER, the file types' keys
    below the classes root, and the key that says they are registered."""
    keys = []
    code, path = source(src, "common/registry_win.cpp")
    match = re.search(r"javaHomeKey\s*=\s*(" + LITERAL + ")", code)
    if not match:
        raise GuideError(f"{path}: javaHomeKey was not found")
    keys.append("HKEY_CURRENT_USER\\" + decode_literal(match.group(1)))
    code, path = source(src, "ide/file_types.cpp")
    file_types = joined_literals(initializer(code, "fileTypeKeys", path))
    if not file_types:
        raise GuideError(f"{path}: fileTypeKeys has no entries")
    keys += [re.sub(r"(?i)^SOFTWARE\\Classes\\", "", key) for key in file_types]
    code, path = source(src, "ide/file_types_win.cpp")
    keys += ["HKEY_CLASSES_ROOT\\" + k for k in re.findall(r'HKEY_CLASSES_ROOT\s*,\s*"([^"]+)"', code)]
    return keys


# What the guide says ------------------------------------------------------


def guide_pages(docs):
    if not os.path.isdir(docs):
        raise GuideError(f"{docs}: the guide's directory is missing")
    pages = {}
    for name in sorted(os.listdir(docs)):
        if name.endswith(".md"):
            pages[name] = read(os.path.join(docs, name))
    if not pages:
        raise GuideError(f"{docs}: the guide has no pages")
    return pages


def split_row(line):
    cells = line.strip().strip("|").split("|")
    return [cell.strip() for cell in cells]


def tables(text):
    """Every Markdown table: (header cells, rows of cells)."""
    found = []
    lines = text.splitlines()
    i = 0
    while i + 1 < len(lines):
        if lines[i].lstrip().startswith("|") and re.match(r"^\s*\|[\s:|-]+\|\s*$", lines[i + 1]):
            header = split_row(lines[i])
            rows = []
            i += 2
            while i < len(lines) and lines[i].lstrip().startswith("|"):
                rows.append(split_row(lines[i]))
                i += 1
            found.append((header, rows))
        else:
            i += 1
    return found


def guide_table(pages, wanted_header):
    """The one table whose header begins with these cells, and its page."""
    matches = []
    for name, text in pages.items():
        for header, rows in tables(text):
            if [cell.lower() for cell in header[: len(wanted_header)]] == wanted_header:
                matches.append((name, rows))
    if len(matches) != 1:
        what = " | ".join(wanted_header)
        raise GuideError(f"the guide has {len(matches)} tables headed '{what}', not one")
    return matches[0]


def code_spans(cell):
    return re.findall(r"`([^`]+)`", cell)


# The checks ---------------------------------------------------------------


def check_directives(src, docs):
    pages = guide_pages(docs)
    page, rows = guide_table(pages, ["directive"])
    in_code = set(code_directives(src))
    in_guide = {}
    for row in rows:
        for name in code_spans(row[0]):
            in_guide[name.lower()] = name
    problems = []
    for keyword in sorted(in_code - set(in_guide)):
        problems.append(f"directive {keyword} is in directiveTable but not in the table of {page}")
    for keyword in sorted(set(in_guide) - in_code):
        problems.append(f"directive {in_guide[keyword]} is in the table of {page} but not in directiveTable")
    # Each directive has a section of its own with an example line.
    sections = re.split(r"^#+ ", pages[page], flags=re.M)
    for keyword in sorted(in_code & set(in_guide)):
        name = in_guide[keyword]
        section = next((s for s in sections if s.split("\n", 1)[0].strip().strip("`") == name), None)
        if section is None:
            problems.append(f"directive {name} has no section of its own in {page}")
            continue
        blocks = re.findall(r"```[^\n]*\n(.*?)```", section, re.S)
        example = re.compile(r"^\s*" + re.escape(name) + r"[ \t]+\S", re.I | re.M)
        if not any(example.search(block) for block in blocks):
            problems.append(f"directive {name} has no example line in its section of {page}")
    return problems


def message_pattern(text):
    """A guide cell for a message text: its lines joined by <br>, its %s
    written as a placeholder in italics."""
    lines = text.rstrip("\n").split("\n")
    parts = [re.escape(part) for part in "<br>".join(lines).split("%s")]
    return re.compile(r"\*[^*]+\*".join(parts) + r"\Z")


def check_messages(src, docs):
    page, rows = guide_table(guide_pages(docs), ["exit code", "message"])
    in_code = code_messages(src)
    in_guide = {}
    for row in rows:
        if not row[0].isdigit():
            raise GuideError(f"{page}: the message table has the row '{row[0]}', which is no number")
        in_guide[int(row[0])] = row[1] if len(row) > 1 else ""
    problems = []
    for number in sorted(set(in_code) - set(in_guide)):
        problems.append(f"message {number} ({in_code[number]!r}) is in messageTable but not in {page}")
    for number in sorted(set(in_guide) - set(in_code)):
        problems.append(f"message {number} is in {page} but not in messageTable")
    for number in sorted(set(in_code) & set(in_guide)):
        if not message_pattern(in_code[number]).match(in_guide[number]):
            problems.append(
                f"message {number} reads {in_guide[number]!r} in {page} but {in_code[number]!r} in messageTable"
            )
    return problems


def check_details(src, docs):
    """Every line a message adds after its own text is a row of the guide's
    table of added lines, and every row is one of the code's."""
    page, rows = guide_table(guide_pages(docs), ["message", "added line"])
    in_code = code_message_details(src)
    cells = [(row[0], row[1] if len(row) > 1 else "") for row in rows]
    problems = []
    for text in in_code:
        if not any(message_pattern(text).match(cell) for _, cell in cells):
            problems.append(f"the added line {text!r} is in messageDetailTable but not in the table of {page}")
    for number, cell in cells:
        if not any(message_pattern(text).match(cell) for text in in_code):
            problems.append(f"the added line {cell!r} of message {number} in {page} is not in messageDetailTable")
    return problems


def check_options(src, docs):
    page, rows = guide_table(guide_pages(docs), ["option", "taviw", "tavi", "kaln"])
    in_code = code_options(src)
    in_guide = {}
    for row in rows:
        launchers = {name for name, cell in zip(LAUNCHERS, row[1:4]) if cell.lower() == "yes"}
        for written in code_spans(row[0]):
            in_guide[option_name(written)] = (written, launchers)
    problems = []
    for name in sorted(set(in_code) - set(in_guide)):
        problems.append(f"option {name} is in the code but not in the table of {page}")
    for name in sorted(set(in_guide) - set(in_code)):
        problems.append(f"option {in_guide[name][0]} is in the table of {page} but not in the code")
    for name in sorted(set(in_code) & set(in_guide)):
        written, launchers = in_guide[name]
        if launchers != in_code[name]:
            want = ", ".join(l for l in LAUNCHERS if l in in_code[name])
            said = ", ".join(l for l in LAUNCHERS if l in launchers) or "none"
            problems.append(f"option {written}: {page} says {said} take it, the code says {want}")
    return problems


def check_environment(src, docs):
    page, rows = guide_table(guide_pages(docs), ["variable"])
    in_guide = {name for row in rows for name in code_spans(row[0])}
    in_code = code_environment(src)
    problems = [f"environment variable {n} is read by the code but not in {page}" for n in sorted(in_code - in_guide)]
    problems += [f"environment variable {n} is in {page} but no program reads it" for n in sorted(in_guide - in_code)]
    return problems


def check_diagnostics(src, docs):
    text = " ".join(" ".join(page.split()) for page in guide_pages(docs).values())
    pieces = dict(code_java_home_verdicts(src))
    pieces.update(code_diagnostics(src))
    return [
        f"the line part {piece!r} that {where} writes is nowhere in the guide"
        for piece, where in sorted(pieces.items())
        if piece not in text
    ]


VERBOSE_PAGE = "command-line.md"


def check_verbose(src, docs):
    """Every line that -verbose adds is named in the -verbose section of the
    command line's page, and every line that section lists is one the code
    writes."""
    pages = guide_pages(docs)
    if VERBOSE_PAGE not in pages:
        raise GuideError(f"{docs}: {VERBOSE_PAGE} is missing")
    match = re.search(r"^#+ -verbose\s*\n(.*?)(?=^#+ )", pages[VERBOSE_PAGE] + "\n# end", re.S | re.M)
    if not match:
        raise GuideError(f"{VERBOSE_PAGE}: the section '-verbose' was not found")
    section = match.group(1)
    words = " ".join(section.split())
    in_code = code_verbose_lines(src)
    if not in_code:
        raise GuideError("no line written under -verbose (if (verbose) printf(...)) was found")
    problems = [
        f"the -verbose line {start!r} that {where} writes is not in the -verbose section of {VERBOSE_PAGE}"
        for start, where in sorted(in_code.items())
        if f"`{start}" not in words
    ]
    for item in re.findall(r"^- `([^`]+)`", section, re.M):
        listed = " ".join(item.split("<", 1)[0].split())
        if not any(listed.startswith(start) for start in in_code):
            problems.append(f"the -verbose line {listed!r} is in the -verbose section of {VERBOSE_PAGE} "
                            "but no program writes it under -verbose")
    return problems


def check_registry(src, docs):
    text = " ".join(guide_pages(docs).values())
    problems = [f"the registry key {key} is nowhere in the guide" for key in code_registry_keys(src) if key not in text]
    for key, value in code_installer_keys(src):
        rows = [line for line in text.splitlines() if line.lstrip().startswith("|") and f"`{key}`" in line]
        if not rows:
            problems.append(f"the installer key {key} is nowhere in a table of the guide")
        elif not any(f"`{value}`" in row for row in rows):
            problems.append(f"the installer key {key}: the guide does not name its value {value}")
    return problems


def heading_anchors(text):
    """The anchors a Markdown renderer gives the headings of a page."""
    anchors, seen = set(), {}
    text = re.sub(r"```.*?```", "", text, flags=re.S)
    for heading in re.findall(r"^#+\s+(.*?)\s*#*\s*$", text, re.M):
        words = html.unescape(heading).lower()
        slug = re.sub(r"[^\w\- ]", "", words).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        anchors.add(slug if count == 0 else f"{slug}-{count}")
    return anchors


def check_links(src, docs):
    """Every link and picture between the guide's pages, README.md and
    CONTRIBUTING.md leads to a file that exists, and to a heading in it."""
    files = [os.path.join(docs, name) for name in guide_pages(docs)]
    files += [os.path.join(src, name) for name in ("README.md", "CONTRIBUTING.md")]
    problems = []
    for path in files:
        if not os.path.exists(path):
            continue
        text = re.sub(r"```.*?```", "", read(path), flags=re.S)
        for target in re.findall(r"\]\(([^)\s]+)\)", text):
            if re.match(r"[a-z]+:", target):
                continue
            file_part, _, anchor = target.partition("#")
            linked = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
            shown = os.path.relpath(path, src)
            if not os.path.exists(linked):
                problems.append(f"{shown} links to {target}, which does not exist")
            elif anchor and anchor not in heading_anchors(read(linked)):
                problems.append(f"{shown} links to {target}: {os.path.relpath(linked, src)} has no such heading")
    return problems


CHECKS = {
    "directives": check_directives,
    "options": check_options,
    "messages": check_messages,
    "details": check_details,
    "environment": check_environment,
    "diagnostics": check_diagnostics,
    "verbose": check_verbose,
    "registry": check_registry,
    "links": check_links,
}


def run(src, names, docs=None):
    """The problems of the named checks, each line prefixed by its check."""
    docs = docs or os.path.join(src, "docs")
    problems = []
    for name in names:
        problems += [f"{name}: {p}" for p in CHECKS[name](src, docs)]
    return problems


def main(argv):
    if len(argv) < 3 or any(name not in CHECKS and name != "all" for name in argv[2:]):
        print(__doc__, file=sys.stderr)
        return 2
    names = list(CHECKS) if "all" in argv[2:] else argv[2:]
    try:
        problems = run(argv[1], names)
    except GuideError as error:
        print(f"check_guide.py: {error}", file=sys.stderr)
        return 2
    for problem in problems:
        print(problem)
    if not problems:
        print(f"the guide agrees with the code: {', '.join(names)}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
