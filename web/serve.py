#!/usr/bin/env python3
"""Serves the built page on 127.0.0.1, gzip-compressed where the browser accepts it."""
import argparse
import functools
import gzip
import http.server
import os
import sys

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html; charset=utf-8",
         ".data": "application/octet-stream", ".png": "image/png"}


class Handler(http.server.SimpleHTTPRequestHandler):
    compressed = {}
    # Names answered with 404 as if the site lacked them (--missing), to see what the page shows.
    missing = set()

    def log_message(self, fmt, *args):
        if os.environ.get("CROWDBUS_SERVE_LOG"):
            super().log_message(fmt, *args)

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path) or os.path.basename(path) in self.missing:
            self.send_error(404, "Not Found")
            return
        with open(path, "rb") as f:
            body = f.read()
        encoding = None
        if "gzip" in self.headers.get("Accept-Encoding", ""):
            key = (path, os.path.getmtime(path))
            if key not in self.compressed:
                self.compressed[key] = gzip.compress(body, 6)
            body, encoding = self.compressed[key], "gzip"
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        self.wfile.write(body)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--missing", action="append", default=[], metavar="NAME",
                        help="answer 404 for this file of the site, as if it were not there")
    parser.add_argument("site")
    args = parser.parse_args()
    Handler.missing = set(args.missing)
    handler = functools.partial(Handler, directory=args.site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    print(f"Serving {args.site} on http://127.0.0.1:{server.server_address[1]}/", file=sys.stderr, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
