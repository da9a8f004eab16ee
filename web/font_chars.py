#!/usr/bin/env python3
"""Writes every character the games can show: printable ASCII plus each other character found in
the sources, the data tables and the scene builders. The page's font is cut down to these.

    font_chars.py OUT.txt SOURCE_ROOT
"""
import pathlib
import sys

FOLDERS = ["engine", "shell", "kit", "scenes", "app", "assets/data",
           "knife", "chicken", "bird", "snake", "gunman", "zigzag"]
SUFFIXES = {".cpp", ".h", ".json"}


def main():
    out, root = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars.update("\u00a0\u2026\u00b7\u00d7\u2014\u201c\u201d")  # typographic extras layouts add
    for folder in FOLDERS:
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix in SUFFIXES and path.is_file():
                text = path.read_text(encoding="utf-8", errors="ignore")
                chars.update(c for c in text if ord(c) >= 0x80 and c.isprintable())
    text = "".join(sorted(chars))
    if out.exists() and out.read_text(encoding="utf-8") == text:
        return  # unchanged: the subset is not redone
    out.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
