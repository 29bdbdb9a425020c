#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# platform/web/serve.py DIR [PORT] — serves the web page in DIR on 127.0.0.1 (PORT 0: a free
# one) with Python's http.server, and prints the address to open. Any static server will
# do: the page needs no special headers.
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript", ".data": "application/octet-stream"}

    def end_headers(self):
        # A new build is seen on the next reload.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: serve.py DIR [PORT]")
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 8000
    handler = functools.partial(Handler, directory=sys.argv[1])
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as error:
        sys.exit(f"serve.py: cannot serve on 127.0.0.1:{port}: {error.strerror}")
    print(f"Runica is at http://127.0.0.1:{server.server_address[1]}/runica.html (Ctrl+C ends the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
