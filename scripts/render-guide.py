#!/usr/bin/env python3
"""Renders the user guide (docs/*.md) into HTML pages for the package.

  render-guide.py DOCS_DIR OUT_DIR TITLE

Each page becomes OUT_DIR/<name>.html (README.md becomes index.html), and
each picture a page shows is copied beside them. Links between pages lead to
the HTML pages and keep their anchors; a link to a file outside docs/ (the
sources' own pages) becomes plain text, since the package does not hold it.

The Markdown is the subset the guide is written in: headings, paragraphs,
lists of one level whose items may run over several lines, fenced code,
tables whose cells may hold <br>, and inline code, links, pictures, bold and
italics. Headings get the anchors a Markdown renderer gives them, the ones
the guide's own links use.
"""
import html
import os
import re
import shutil
import sys

STYLE = """body { font-family: "Segoe UI", Tahoma, sans-serif; max-width: 56em; margin: 2em auto; padding: 0 1em; line-height: 1.45; }
code, pre { font-family: Consolas, "Courier New", monospace; }
pre { background: #f4f4f4; padding: 0.5em 0.8em; overflow-x: auto; }
table { border-collapse: collapse; width: 100%; }
th, td { border: 1px solid #ccc; padding: 0.35em 0.5em; vertical-align: top; text-align: left; }
th { background: #eef2f8; }
img { max-width: 100%; }
nav { font-size: 0.9em; border-bottom: 1px solid #ccc; padding-bottom: 0.4em; }"""


def page_name(markdown_name):
    base = os.path.splitext(markdown_name)[0]
    return "index.html" if base == "README" else base + ".html"


def slug(heading, seen):
    words = html.unescape(heading).lower()
    text = re.sub(r"[^\w\- ]", "", words).replace(" ", "-")
    count = seen.get(text, 0)
    seen[text] = count + 1
    return text if count == 0 else f"{text}-{count}"


class Page:
    def __init__(self, docs, name):
        self.docs = docs
        self.name = name
        self.pictures = []

    def target(self, url):
        """Where a link of the Markdown page leads in the HTML pages, or
        None when it leaves the guide."""
        if re.match(r"[a-z]+:", url) or url.startswith("#"):
            return url
        file_part, hash_mark, anchor = url.partition("#")
        linked = os.path.normpath(os.path.join(self.docs, file_part))
        if os.path.dirname(linked) != os.path.normpath(self.docs):
            return None
        if file_part.endswith(".md"):
            file_part = page_name(file_part)
        return file_part + hash_mark + anchor

    def inline(self, text):
        parts = re.split(r"(`[^`]*`)", text)
        out = []
        for part in parts:
            if part.startswith("`") and part.endswith("`") and len(part) > 1:
                out.append("<code>" + html.escape(part[1:-1], quote=False) + "</code>")
            else:
                out.append(self.prose(part))
        return "".join(out)

    def prose(self, text):
        text = html.escape(text, quote=False).replace("&lt;br&gt;", "<br>")

        def picture(match):
            alt, url = match.group(1), match.group(2)
            self.pictures.append(url)
            return f'<img src="{html.escape(url)}" alt="{html.escape(alt)}">'

        def link(match):
            label, url = match.group(1), match.group(2)
            target = self.target(url)
            if target is None:
                return label
            return f'<a href="{html.escape(target)}">{label}</a>'

        text = re.sub(r"!\[([^\]]*)\]\(([^)\s]+)\)", picture, text)
        text = re.sub(r"\[([^\]]+)\]\(([^)\s]+)\)", link, text)
        text = re.sub(r"\*\*(\S(?:.*?\S)?)\*\*", r"<b>\1</b>", text)
        text = re.sub(r"(?<![\w*])\*(\S(?:.*?\S)?)\*(?![\w*])", r"<i>\1</i>", text)
        return text

    def cells(self, line):
        line = line.strip()
        if line.startswith("|"):
            line = line[1:]
        if line.endswith("|"):
            line = line[:-1]
        # A '|' inside inline code belongs to the cell.
        cells, current, in_code = [], "", False
        for char in line:
            if char == "`":
                in_code = not in_code
            if char == "|" and not in_code:
                cells.append(current.strip())
                current = ""
            else:
                current += char
        cells.append(current.strip())
        return cells

    def render(self, text):
        lines = text.split("\n")
        out, seen, title = [], {}, None
        i = 0
        item = re.compile(r"^(\s*)([-*]|\d+\.)\s+(.*)$")
        while i < len(lines):
            line = lines[i]
            if line.startswith("```"):
                code = []
                i += 1
                while i < len(lines) and not lines[i].startswith("```"):
                    code.append(lines[i])
                    i += 1
                i += 1
                out.append("<pre><code>" + html.escape("\n".join(code), quote=False) + "</code></pre>")
                continue
            heading = re.match(r"^(#+)\s+(.*?)\s*#*\s*$", line)
            if heading:
                level = len(heading.group(1))
                words = heading.group(2)
                if title is None:
                    title = re.sub(r"`", "", words)
                out.append(f'<h{level} id="{slug(words, seen)}">{self.inline(words)}</h{level}>')
                i += 1
                continue
            if line.startswith("|") and i + 1 < len(lines) and re.match(r"^\|[\s|:-]+\|?\s*$", lines[i + 1]):
                rows = ["<table>", "<tr>" + "".join(f"<th>{self.inline(c)}</th>" for c in self.cells(line)) + "</tr>"]
                i += 2
                while i < len(lines) and lines[i].startswith("|"):
                    rows.append("<tr>" + "".join(f"<td>{self.inline(c)}</td>" for c in self.cells(lines[i])) + "</tr>")
                    i += 1
                rows.append("</table>")
                out.append("\n".join(rows))
                continue
            first = item.match(line)
            if first:
                ordered = first.group(2)[0].isdigit()
                items = []
                while i < len(lines):
                    match = item.match(lines[i])
                    if match:
                        items.append(match.group(3))
                    elif lines[i].startswith(" ") and lines[i].strip() and items:
                        items[-1] += " " + lines[i].strip()
                    else:
                        break
                    i += 1
                tag = "ol" if ordered else "ul"
                out.append(f"<{tag}>" + "".join(f"<li>{self.inline(t)}</li>" for t in items) + f"</{tag}>")
                continue
            if not line.strip():
                i += 1
                continue
            paragraph = []
            while (i < len(lines) and lines[i].strip() and not lines[i].startswith(("```", "#", "|"))
                   and not item.match(lines[i])):
                paragraph.append(lines[i].strip())
                i += 1
            out.append("<p>" + self.inline(" ".join(paragraph)) + "</p>")
        return title or self.name, "\n".join(out)


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    docs, out_dir, product = argv[1], argv[2], argv[3]
    os.makedirs(out_dir, exist_ok=True)
    names = sorted(n for n in os.listdir(docs) if n.endswith(".md"))
    for name in names:
        page = Page(docs, name)
        with open(os.path.join(docs, name), encoding="utf-8") as f:
            title, body = page.render(f.read())
        nav = '<nav><a href="index.html">User guide</a> · <a href="../install.html">Install guide</a></nav>'
        document = (f'<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
                    f"<title>{html.escape(title)} ({html.escape(product)})</title>\n"
                    f"<style>\n{STYLE}\n</style>\n</head>\n<body>\n{nav}\n{body}\n</body>\n</html>\n")
        with open(os.path.join(out_dir, page_name(name)), "w", encoding="utf-8", newline="\r\n") as f:
            f.write(document)
        for picture in page.pictures:
            source = os.path.join(docs, picture)
            if not os.path.isfile(source):
                print(f"render-guide.py: {name} shows {picture}, which does not exist", file=sys.stderr)
                return 1
            shutil.copyfile(source, os.path.join(out_dir, os.path.basename(picture)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
