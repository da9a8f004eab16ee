#!/usr/bin/env python3
"""Adds the installable page's files to the built site: the start-up screen's logo, the icons
(the logo on the start-up backdrop, rasterised with rsvg-convert), the manifest, and the service
worker with this build's version and file list.

    site_files.py SITE_DIR SOURCE_DIR
"""
import hashlib
import json
import pathlib
import re
import subprocess
import sys

site = pathlib.Path(sys.argv[1])
source = pathlib.Path(sys.argv[2])
logo = (source / "assets/art/shell/shell_logo.svg").read_text()


def write_if_changed(path, data):
    data = data if isinstance(data, bytes) else data.encode()
    if not path.exists() or path.read_bytes() != data:
        path.write_bytes(data)


write_if_changed(site / "logo.svg", logo)

# The logo nested in a square icon, inside the middle that a maskable icon keeps.
inner = re.sub(r"<svg[^>]*>", '<svg x="96" y="86" width="320" height="320" viewBox="0 0 440 440">', logo, count=1)
icon_svg = f"""<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">
<defs><linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#2a1f6e"/><stop offset="1" stop-color="#120d36"/></linearGradient></defs>
<rect width="512" height="512" fill="url(#bg)"/><circle cx="256" cy="256" r="200" fill="#8e7dff" opacity="0.14"/>
{inner}</svg>"""
icon_source = site.parent / "web-icon.svg"
write_if_changed(icon_source, icon_svg)
for size in (192, 512):
    out = site / f"icon-{size}.png"
    if not out.exists() or out.stat().st_mtime < icon_source.stat().st_mtime:
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(out), str(icon_source)],
                       check=True)

write_if_changed(site / "manifest.webmanifest", (source / "web/manifest.webmanifest").read_bytes())

# Everything the page loads, versioned by its content: a new build is a new cache.
files = sorted(p.name for p in site.iterdir() if p.is_file() and p.name != "sw.js")
digest = hashlib.sha256()
for name in files:
    digest.update(name.encode() + b"\0" + (site / name).read_bytes())
worker = (source / "web/sw.js").read_text()
worker = worker.replace("'@VERSION@'", json.dumps(digest.hexdigest()[:16]))
worker = worker.replace("@FILES@", json.dumps(["./"] + files))
write_if_changed(site / "sw.js", worker)
