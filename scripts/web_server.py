"""Serves the web page's folder over HTTP as a web host should: every file with its type (the
module as application/wasm), and compressed where the browser takes it: a file for which the
folder holds a compressed copy beside it (NAME.br, NAME.gz, made by the build, no older than the
file) is sent as that copy, with its Content-Encoding, when the request's Accept-Encoding allows
that coding. Every answer may be kept by the browser but is checked with the server first
(Cache-Control: no-cache), so that a new build is seen at once.

Usage: python3 scripts/web_server.py [--bind ADDRESS] [--port PORT] [--plain] FOLDER

ADDRESS is 127.0.0.1 unless given, PORT 8000 (0: one the system picks); --plain sends every
file as it is, never a compressed copy. Once it listens it prints "Serving FOLDER at
http://ADDRESS:PORT/ (port PORT)"; then one line a request on the standard error.
"""

import argparse
import email.utils
import functools
import http.server
import os
import sys
from http import HTTPStatus

# The compressed copies a file may have, by the browser's name of their coding, best first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))

# The types of the page's files that Python's own table may lack or name otherwise.
TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".html": "text/html; charset=utf-8",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".txt": "text/plain; charset=utf-8",
    ".png": "image/png",
    ".svg": "image/svg+xml",
}


def accepted_codings(header):
    """The content codings that an Accept-Encoding header takes (those not given q=0)."""
    codings = set()
    for part in header.split(","):
        name, _, parameters = part.partition(";")
        name = name.strip().lower()
        quality = 1.0
        for parameter in parameters.split(";"):
            key, _, value = parameter.partition("=")
            if key.strip().lower() == "q":
                try:
                    quality = float(value)
                except ValueError:
                    quality = 0.0
        if name and quality > 0:
            codings.add(name)
    return codings


class Handler(http.server.SimpleHTTPRequestHandler):
    """Answers GET and HEAD from the folder; folders without index.html and everything else as
    Python's own handler does."""

    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    # Connections kept open between requests: a page's many files need no new connection each;
    # and each answer's headers and body sent at once, not held back for the other's
    # acknowledgement.
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True

    def __init__(self, *arguments, plain, **keywords):
        self.plain = plain
        super().__init__(*arguments, **keywords)

    def compressed_copy(self, path, modified):
        """The coding and path of the copy of `path`, last modified at `modified`, to send, or
        (None, path)."""
        if self.plain:
            return None, path
        taken = accepted_codings(self.headers.get("Accept-Encoding", ""))
        for coding, suffix in ENCODINGS:
            copy = path + suffix
            if (coding in taken or "*" in taken) and os.path.isfile(copy) and \
                    int(os.stat(copy).st_mtime) >= modified:
                return coding, copy
        return None, path

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split("?", 1)[0].endswith("/"):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            return super().send_head()
        modified = int(os.stat(path).st_mtime)
        coding, sent = self.compressed_copy(path, modified)
        try:
            file = open(sent, "rb")
        except OSError:
            self.send_error(HTTPStatus.NOT_FOUND, "File not found")
            return None
        since = self.headers.get("If-Modified-Since")
        if since and not self.headers.get("If-None-Match"):
            try:
                asked = email.utils.parsedate_to_datetime(since).timestamp()
            except (TypeError, ValueError, IndexError, OverflowError):
                asked = None
            if asked is not None and modified <= asked:
                file.close()
                self.send_response(HTTPStatus.NOT_MODIFIED)
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return None
        self.send_response(HTTPStatus.OK)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Length", str(os.fstat(file.fileno()).st_size))
        self.send_header("Last-Modified", self.date_time_string(modified))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        if coding:
            self.send_header("Content-Encoding", coding)
        self.end_headers()
        return file


def main():
    parser = argparse.ArgumentParser(description="Serves the web page's folder.")
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("folder")
    options = parser.parse_args()
    handler = functools.partial(Handler, directory=options.folder, plain=options.plain)
    with http.server.ThreadingHTTPServer((options.bind, options.port), handler) as server:
        port = server.server_address[1]
        print(f"Serving {options.folder} at http://{options.bind}:{port}/ (port {port})",
              flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
