#!/usr/bin/python3
"""Makes the page's WOFF2 fonts and their licence texts from Debian's font packages.

    fonts.py CACHE_DIR OUTPUT_DIR

Converting a CJK face to WOFF2 takes a minute or more, so each font is kept
in CACHE_DIR under a key of its source (path, face, size, modification time)
and made again only when that changes. Faces run in parallel processes.
Needs python3-fonttools and python3-brotli: run it with Debian's own python3.
"""

import json
import os
import sys
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path

from fontTools.ttLib import TTFont

CHECKOUT = Path(__file__).resolve().parents[2]
COVER_FONTS = CHECKOUT / "third_party" / "fonts"  # made by scripts/make-cover-fonts
NOTO = "/usr/share/fonts/opentype/noto"

# (output below OUTPUT_DIR, source file, face index in a collection or None)
FONTS = [
    ("brand/styles/fonts/Inter-Variable.woff2", "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf", None),
    # Debian has no variable Noto Sans CJK: the Regular face of the SC
    # collection member stands in for the whole weight range.
    ("brand/styles/fonts/NotoSansSC-Variable.woff2", f"{NOTO}/NotoSansCJK-Regular.ttc", 2),
    ("brand/styles/fonts/JetBrainsMono-Regular.woff2", "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf",
     None),
    # The cover faces are the very files the cover renderer draws with, so
    # that a design looks the same on the page and in its exported image.
    ("covers/sans.woff2", str(COVER_FONTS / "NotoSansSC-Bold.otf"), None),
    ("covers/serif.woff2", str(COVER_FONTS / "NotoSerifSC-Bold.otf"), None),
    ("covers/bobo.woff2", str(COVER_FONTS / "KNBobohei.ttf"), None),
    ("covers/wenkai.woff2", str(COVER_FONTS / "LXGWWenKai-Regular.ttf"), None),
]

# (output, Debian package whose copyright file holds the licence, what the face is made from)
LICENCES = [
    ("brand/styles/fonts/Inter-OFL.txt", "fonts-inter-variable", "Inter-roman.var.ttf"),
    ("brand/styles/fonts/NotoSansSC-OFL.txt", "fonts-noto-cjk", "NotoSansCJK-Regular.ttc (SC)"),
    ("brand/styles/fonts/JetBrainsMono-OFL.txt", "fonts-jetbrains-mono", "JetBrainsMono-Regular.ttf"),
    ("covers/NotoSansSC-OFL.txt", "fonts-noto-cjk", "NotoSansCJK-Bold.ttc (SC)"),
    ("covers/NotoSerifSC-Variable-OFL.txt", "fonts-noto-cjk", "NotoSerifCJK-Bold.ttc (SC)"),
    ("covers/KNBobohei-Bold-OFL.txt", "fonts-wqy-zenhei",
     "wqy-zenhei.ttc, renamed as a stand-in for a face that Debian does not package"),
    ("covers/LXGWWenKai-Regular-OFL.txt", "fonts-lxgw-wenkai", "LXGWWenKai-Regular.ttf"),
]

CACHE_VERSION = 1


def source_key(source, index):
    stat = os.stat(source)
    return {"version": CACHE_VERSION, "source": source, "index": index, "size": stat.st_size,
            "mtime_ns": stat.st_mtime_ns}


def write_atomically(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    temporary = path.with_name(path.name + f".{os.getpid()}.tmp")
    try:
        temporary.write_bytes(data)
        os.replace(temporary, path)
    finally:
        temporary.unlink(missing_ok=True)


def make_woff2(cache_dir, output, source, index):
    """Returns the cached WOFF2 file for one face, converting it when its source changed."""
    cached = cache_dir / output
    key_file = cached.with_name(cached.name + ".key")
    key = json.dumps(source_key(source, index), sort_keys=True)
    if cached.exists() and key_file.exists() and key_file.read_text() == key:
        return cached
    font = TTFont(source, fontNumber=index) if index is not None else TTFont(source)
    font.flavor = "woff2"
    temporary = cached.with_name(cached.name + f".{os.getpid()}.tmp")
    cached.parent.mkdir(parents=True, exist_ok=True)
    try:
        font.save(str(temporary))
        os.replace(temporary, cached)
    finally:
        temporary.unlink(missing_ok=True)
    write_atomically(key_file, key.encode())
    print(f"fonts: made {output}", flush=True)
    return cached


def licence_text(package, made_from):
    copyright_file = Path("/usr/share/doc") / package / "copyright"
    header = (f"This font is made from {made_from} of the Debian package {package}.\n"
              f"Its copyright and licence, as the package states them ({copyright_file}):\n\n")
    return (header + copyright_file.read_text(encoding="utf-8")).encode()


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: fonts.py CACHE_DIR OUTPUT_DIR")
    cache_dir, output_dir = Path(sys.argv[1]), Path(sys.argv[2])
    for _, source, _ in FONTS:
        if not Path(source).exists():
            sys.exit(f"fonts: {source} is missing (scripts/install-deps installs and makes it)")
    with ProcessPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        jobs = [(output, pool.submit(make_woff2, cache_dir, output, source, index)) for output, source, index in FONTS]
        for output, job in jobs:
            target = output_dir / output
            target.parent.mkdir(parents=True, exist_ok=True)
            target.unlink(missing_ok=True)
            os.link(job.result(), target)
    for output, package, made_from in LICENCES:
        write_atomically(output_dir / output, licence_text(package, made_from))


if __name__ == "__main__":
    main()
