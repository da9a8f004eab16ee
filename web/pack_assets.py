#!/usr/bin/env python3
"""Makes the page's copy of a native build's assets, as small to download as it can be with the
same pixels:

- atlas pages are recompressed losslessly (zopflipng: the same pixels, fewer bytes), and kept
  in a cache by the source page's digest, since that takes minutes and pages rarely change;
- the half-size levels are left out, and the catalogues no longer name them: the program makes
  a half level from the full page when it draws at half size (the level atlaspack writes is
  that same halving), and a phone draws at 2x, where the full pages are needed anyway;
- everything else is copied as it is, and files the source no longer has are removed.

Beside OUT_DIR it writes OUT_DIR.pages, one line per atlas page: the source file, then the
page's file (the browser tests check that both decode to the same pixels).

    pack_assets.py FROM_DIR OUT_DIR CACHE_DIR ZOPFLIPNG
"""
import concurrent.futures
import hashlib
import json
import os
import pathlib
import shutil
import subprocess
import sys

# Files of the native build's asset folder that are build records, not assets.
NOT_ASSETS = {"CMakeFiles", "cmake_install.cmake"}


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def write_if_changed(path, data):
    if not path.exists() or path.read_bytes() != data:
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)


def recompressed(source, cache, zopflipng):
    """The cached lossless recompression of a PNG, made when missing."""
    packed = cache / (digest(source) + ".png")
    if not packed.exists():
        partial = cache / f"{packed.stem}.{os.getpid()}.part.png"
        subprocess.run([zopflipng, "-y", str(source), str(partial)], check=True,
                       stdout=subprocess.DEVNULL)
        # Never larger than the source.
        if partial.stat().st_size >= source.stat().st_size:
            shutil.copyfile(source, partial)
        os.replace(partial, packed)  # whole or not at all, if two builds race
    return packed


def main():
    source, out, cache, zopflipng = (pathlib.Path(a) for a in sys.argv[1:5])
    cache.mkdir(parents=True, exist_ok=True)
    wanted = {}  # page-relative path -> bytes, or the file to copy them from
    pages = []   # (source file, page file)
    halves = set()
    for catalogue in sorted((source / "atlases").glob("*.json")):
        doc = json.loads(catalogue.read_text())
        for page in doc["pages"]:
            half = page.pop("half", None)
            if half:
                halves.add("atlases/" + half["file"])
            pages.append((catalogue.parent / page["file"], "atlases/" + page["file"]))
        wanted["atlases/" + catalogue.name] = json.dumps(doc, separators=(",", ":")).encode()
    for path in sorted(source.rglob("*")):
        rel = path.relative_to(source)
        if not path.is_file() or rel.parts[0] in NOT_ASSETS:
            continue
        key = rel.as_posix()
        if key not in wanted and key not in halves:
            wanted[key] = path
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        packed = dict(zip((p for _, p in pages),
                          pool.map(lambda p: recompressed(p[0], cache, zopflipng), pages)))
    wanted.update(packed)

    for key, what in wanted.items():
        write_if_changed(out / key, what if isinstance(what, bytes) else what.read_bytes())
    for path in sorted(out.rglob("*"), reverse=True):
        key = path.relative_to(out).as_posix()
        if path.is_file() and key not in wanted:
            path.unlink()
        elif path.is_dir() and not any(path.iterdir()):
            path.rmdir()
    listing = "".join(f"{src}\t{out / key}\n" for src, key in pages).encode()
    # Written every time: the page's link waits for this file.
    out.with_name(out.name + ".pages").write_bytes(listing)


if __name__ == "__main__":
    main()
