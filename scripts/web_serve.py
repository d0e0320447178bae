#!/usr/bin/env python3
"""Serves the web build's site on loopback only: web_serve.py DIR [PORT].

Each file goes out with its type (application/wasm lets the browser compile while it
downloads) and, when the browser takes it, as the brotli or gzip copy beside it. PORT 0 picks a
free port; the first line printed is "serving http://127.0.0.1:PORT/"."""
import http.server
import sys
from pathlib import Path

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
         ".data": "application/octet-stream", ".webmanifest": "application/manifest+json",
         ".png": "image/png", ".json": "application/json"}


class Handler(http.server.BaseHTTPRequestHandler):
    root = Path(".")

    def do_GET(self, body=True):
        name = self.path.split("?", 1)[0].split("#", 1)[0].lstrip("/") or "index.html"
        path = (self.root / name).resolve()
        if self.root not in path.parents or not path.is_file():
            self.send_error(404)
            return
        accepted = self.headers.get("Accept-Encoding", "")
        encoding = None
        for token, suffix in (("br", ".br"), ("gzip", ".gz")):
            if token in accepted and path.with_name(path.name + suffix).is_file():
                encoding, path = token, path.with_name(path.name + suffix)
                break
        data = path.read_bytes()
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(Path(name).suffix, "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        # Always asked again: a new build reaches the page (the service worker has its own copy).
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if body:
            self.wfile.write(data)

    def do_HEAD(self):
        self.do_GET(body=False)

    def log_message(self, *args):
        pass


def main():
    Handler.root = Path(sys.argv[1]).resolve()
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    print(f"serving http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
