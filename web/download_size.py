#!/usr/bin/env python3
"""Prints what the page downloads, file by file, as served and gzip-compressed.

    download_size.py SITE_DIR
"""
import gzip
import pathlib
import sys

site = pathlib.Path(sys.argv[1])
total_raw = total_gz = 0
for path in sorted(site.iterdir()):
    if not path.is_file():
        continue
    data = path.read_bytes()
    packed = len(gzip.compress(data, 9))
    total_raw += len(data)
    total_gz += packed
    print(f"  {path.name:16} {len(data) / 1e6:7.2f} MB   gzip {packed / 1e6:7.2f} MB")
print(f"Page download: {total_raw / 1e6:.2f} MB, {total_gz / 1e6:.2f} MB gzip-compressed")
