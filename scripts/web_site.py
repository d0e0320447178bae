#!/usr/bin/env python3
"""Makes the static site of the web build: web_site.py BIN_DIR DIST_DIR.

Copies the page (web/) and the game's washer.js/.wasm/.data from BIN_DIR, draws the home-screen
icons, writes the service worker with the list of files and a version made of their hash, and
puts a gzip and a brotli copy beside every file worth compressing (scripts/web_serve.py serves
them to browsers that take them)."""
import gzip
import hashlib
import json
import shutil
import struct
import subprocess
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PAGE = ["index.html", "page.js", "manifest.webmanifest"]
GAME = ["washer.js", "washer.wasm", "washer.data"]
COMPRESSED = (".html", ".js", ".wasm", ".data", ".webmanifest")


def png(size, pixel):
    """A size x size RGBA PNG; pixel(x, y) gives (r, g, b, a) for the pixel centre (x, y in 0..1)."""
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            rows.extend(pixel((x + 0.5) / size, (y + 0.5) / size))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def icon(x, y):
    """The machine seen from the front on the game's night blue: body, control strip, round door."""
    def inside_rounded(x0, y0, x1, y1, r):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1
    door = (x - 0.5) ** 2 + (y - 0.58) ** 2
    if door <= 0.17 ** 2:
        return (92, 200, 255, 255) if y > 0.58 - 0.05 else (190, 232, 255, 255)
    if door <= 0.215 ** 2:
        return (150, 160, 180, 255)
    if inside_rounded(0.2, 0.16, 0.8, 0.86, 0.07):
        if 0.22 <= y <= 0.3 and inside_rounded(0.24, 0.22, 0.76, 0.3, 0.02):
            return (60, 70, 95, 255) if x < 0.62 else (255, 190, 70, 255)
        return (236, 240, 248, 255)
    return (14, 19, 32, 255)


def service_worker(files, version):
    text = (ROOT / "web" / "sw.js").read_text()
    return text.replace("VERSION", version).replace("FILE_LIST", json.dumps(["./"] + files))


def main():
    bin_dir, dist = Path(sys.argv[1]), Path(sys.argv[2])
    if dist.exists():
        shutil.rmtree(dist)
    dist.mkdir(parents=True)
    for name in PAGE:
        shutil.copy(ROOT / "web" / name, dist / name)
    for name in GAME:
        shutil.copy(bin_dir / name, dist / name)
    for size in (192, 512):
        (dist / f"icon-{size}.png").write_bytes(png(size, icon))
    files = sorted(p.name for p in dist.iterdir())
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (dist / name).read_bytes())
    (dist / "sw.js").write_text(service_worker(files, digest.hexdigest()[:12]))
    brotli = shutil.which("brotli")
    total = {"raw": 0, "gzip": 0, "br": 0}
    for path in sorted(dist.iterdir()):
        data = path.read_bytes()
        total["raw"] += len(data)
        if path.suffix not in COMPRESSED:
            total["gzip"] += len(data)
            total["br"] += len(data)
            continue
        packed = gzip.compress(data, 9, mtime=0)
        (dist / (path.name + ".gz")).write_bytes(packed)
        total["gzip"] += len(packed)
        if brotli:
            subprocess.run([brotli, "-q", "11", "-f", "-o", str(dist / (path.name + ".br")), str(path)], check=True)
            total["br"] += (dist / (path.name + ".br")).stat().st_size
    print("web: site in {}: {:.2f} MB, {:.2f} MB with gzip, {:.2f} MB with brotli".format(
        dist, total["raw"] / 1e6, total["gzip"] / 1e6, total["br"] / 1e6))


if __name__ == "__main__":
    main()
