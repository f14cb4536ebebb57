#!/usr/bin/python3
"""Makes the page's WOFF2 fonts and their licence texts from Debian's font packages.

    fonts.py CACHE_DIR OUTPUT_DIR

Converting a CJK face to WOFF2 takes a minute or more, so each font is kept
in CACHE_DIR under a hash of what makes it (the source's bytes, the face, the
converter's versions), which checkouts may share, and made again only when
that changes. The faces keep their sources' time stamps, so that the same
sources always give the same bytes. Faces run in parallel processes, the
largest first. Needs python3-fonttools and python3-brotli: run it with
Debian's own python3.
"""

import hashlib
import os
import shutil
import sys
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path

import brotli
import fontTools
from fontTools.ttLib import TTFont

CHECKOUT = Path(__file__).resolve().parents[2]
COVER_FONTS = CHECKOUT / "third_party" / "fonts"  # made by scripts/make-cover-fonts

# (output below OUTPUT_DIR, source file, face index in a collection or None)
FONTS = [
    ("brand/styles/fonts/Inter-Variable.woff2", "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf", None),
    # Debian has no variable Noto Sans CJK: a Regular and a Bold face, the
    # very files the motion renderer draws with, so that pictures choose the
    # same face for a weight on the page and in exported frames.
    ("brand/styles/fonts/NotoSansSC-Regular.woff2", str(COVER_FONTS / "NotoSansSC-Regular.otf"), None),
    ("brand/styles/fonts/NotoSansSC-Bold.woff2", str(COVER_FONTS / "NotoSansSC-Bold.otf"), None),
    ("brand/styles/fonts/JetBrainsMono-Regular.woff2", "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf",
     None),
    # The cover faces are the very files the cover renderer draws with, so
    # that a design looks the same on the page and in its exported image.
    ("covers/sans.woff2", str(COVER_FONTS / "NotoSansSC-Bold.otf"), None),
    ("covers/serif.woff2", str(COVER_FONTS / "NotoSerifSC-Bold.otf"), None),
    ("covers/bobo.woff2", str(COVER_FONTS / "KNBobohei.ttf"), None),
    ("covers/wenkai.woff2", str(COVER_FONTS / "LXGWWenKai-Regular.ttf"), None),
    # The caption face for Latin text is the file the export's caption font
    # stack resolves to through fontconfig, so that the player's captions are
    # set as the exported ones are. Their CJK text needs no file of its own:
    # NotoSansSC-Regular.otf is the SC member of the CJK collection that
    # fontconfig resolves to, renamed, with the same glyphs and metrics.
    ("captions/LiberationSans-Regular.woff2", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", None),
]

# (output, Debian package whose copyright file holds the licence, what the face is made from)
LICENCES = [
    ("brand/styles/fonts/Inter-OFL.txt", "fonts-inter-variable", "Inter-roman.var.ttf"),
    ("brand/styles/fonts/NotoSansSC-OFL.txt", "fonts-noto-cjk", "NotoSansCJK-Regular.ttc and NotoSansCJK-Bold.ttc (SC)"),
    ("brand/styles/fonts/JetBrainsMono-OFL.txt", "fonts-jetbrains-mono", "JetBrainsMono-Regular.ttf"),
    ("covers/NotoSansSC-OFL.txt", "fonts-noto-cjk", "NotoSansCJK-Bold.ttc (SC)"),
    ("covers/NotoSerifSC-Variable-OFL.txt", "fonts-noto-cjk", "NotoSerifCJK-Bold.ttc (SC)"),
    ("covers/KNBobohei-Bold-OFL.txt", "fonts-wqy-zenhei",
     "wqy-zenhei.ttc, renamed as a stand-in for a face that Debian does not package"),
    ("covers/LXGWWenKai-Regular-OFL.txt", "fonts-lxgw-wenkai", "LXGWWenKai-Regular.ttf"),
    # The caption face.
    ("captions/LiberationSans-LICENSE.txt", "fonts-liberation2", "LiberationSans-Regular.ttf"),
]

CACHE_VERSION = 2


def cache_name(source, index):
    """The cached file's name: a hash of everything that decides the converted bytes."""
    digest = hashlib.sha256(f"{CACHE_VERSION} {fontTools.version} {brotli.__version__} {index}\n".encode())
    with open(source, "rb") as file:
        digest.update(file.read())
    return digest.hexdigest() + ".woff2"


def write_atomically(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    temporary = path.with_name(path.name + f".{os.getpid()}.tmp")
    try:
        temporary.write_bytes(data)
        os.replace(temporary, path)
    finally:
        temporary.unlink(missing_ok=True)


def make_woff2(cache_dir, output, source, index):
    """Returns the cached WOFF2 file for one face, converting it when nothing made it yet."""
    cached = cache_dir / cache_name(source, index)
    if cached.exists():
        return cached
    options = {"recalcTimestamp": False} | ({"fontNumber": index} if index is not None else {})
    font = TTFont(source, **options)
    font.flavor = "woff2"
    temporary = cached.with_name(cached.name + f".{os.getpid()}.tmp")
    cached.parent.mkdir(parents=True, exist_ok=True)
    try:
        font.save(str(temporary))
        os.replace(temporary, cached)
    finally:
        temporary.unlink(missing_ok=True)
    print(f"fonts: made {output}", flush=True)
    return cached


def place(cached, target):
    """Puts a cached font at target: a hard link, or a copy when the cache is on another file system."""
    target.parent.mkdir(parents=True, exist_ok=True)
    target.unlink(missing_ok=True)
    try:
        os.link(cached, target)
    except OSError:
        shutil.copyfile(cached, target)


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
    # The cores this process may use (a CI job pinned to two gets two), at
    # most four: each converter holds a whole CJK face in memory.
    workers = min(4, len(os.sched_getaffinity(0)))
    largest_first = sorted(FONTS, key=lambda font: os.path.getsize(font[1]), reverse=True)
    with ProcessPoolExecutor(max_workers=workers) as pool:
        jobs = [(output, pool.submit(make_woff2, cache_dir, output, source, index))
                for output, source, index in largest_first]
        for output, job in jobs:
            place(job.result(), output_dir / output)
    for output, package, made_from in LICENCES:
        write_atomically(output_dir / output, licence_text(package, made_from))


if __name__ == "__main__":
    main()
