#!/usr/bin/env python3
"""Writes every character the games can show: printable ASCII, a few typographic extras, and
each character of the string tables (every language) and the other data tables under
assets/data. Every player text lives in those tables, so a text added to a table is always in
the page's font, which is cut down to these.

    font_chars.py OUT.txt SOURCE_ROOT
"""
import pathlib
import sys


def characters(root):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars.update("\u00a0\u2026\u00b7\u00d7\u2014\u201c\u201d")  # typographic extras layouts add
    for path in sorted((root / "assets" / "data").rglob("*.json")):
        if path.is_file():
            text = path.read_text(encoding="utf-8")
            chars.update(c for c in text if ord(c) >= 0x80 and c.isprintable())
    return "".join(sorted(chars))


def main():
    out, root = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    text = characters(root)
    if out.exists() and out.read_text(encoding="utf-8") == text:
        return  # unchanged: the subset is not redone
    out.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
