#!/usr/bin/env python3
"""Subsets the game's two fonts for the web build: web_fonts.py OUT_DIR, prints the
WASHER_WEB_FONTS value (SUBSET@PATH-IN-THE-PAGE;...) that packs them at the paths the game opens.

The page downloads every byte of them, and the full DejaVu Sans is three quarters of the content.
Kept: printable ASCII and Latin-1, common punctuation, and every other character that appears
in the content (assets/) or the code (app/, engine/, framework/, game/), so whatever the game
can draw is still in the subset."""
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FONTS = ["/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"]
BASE = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100)) | set(range(0x2010, 0x2028)) | {0x20AC, 0xFFFD}


def used_characters():
    found = set()
    for folder, patterns in (("assets", ["*.json", "*.txt"]),
                             *((f, ["*.cpp", "*.h"]) for f in ("app", "engine", "framework", "game"))):
        for pattern in patterns:
            for path in (ROOT / folder).rglob(pattern):
                found |= {ord(c) for c in path.read_text(encoding="utf-8", errors="ignore") if ord(c) > 0x7E}
    return found


def main():
    out = Path(sys.argv[1]).resolve()
    out.mkdir(parents=True, exist_ok=True)
    codes = sorted(BASE | used_characters())
    unicodes = ",".join(f"U+{c:04X}" for c in codes)
    packed = []
    for font in FONTS:
        target = out / Path(font).name
        fresh = target.with_suffix(".new")
        subprocess.run(["pyftsubset", font, f"--unicodes={unicodes}", f"--output-file={fresh}"],
                       check=True, stderr=subprocess.DEVNULL)
        # Replaced only when it changed, so that an unchanged font does not relink the game.
        if target.exists() and target.read_bytes() == fresh.read_bytes():
            fresh.unlink()
        else:
            fresh.replace(target)
        packed.append(f"{target}@{font}")
    print(";".join(packed))


if __name__ == "__main__":
    main()
