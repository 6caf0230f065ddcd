#!/usr/bin/env python3
"""A stand-in leaderboard for scenarios that need answers no real board of that size gives
quickly (seven-digit positions, long names). Serves on 127.0.0.1:PORT the bodies of the
scenario's "# canned PATH BODY" lines ("\\n" in BODY is a line break, "{TEXT*N}" is TEXT N times,
so that a name of exactly 32 letters reads as one) for GET and POST alike; any other path answers
404. A line "# canned-status PATH CODE" answers PATH with that status instead of 200."""
import http.server
import re
import sys

port = int(sys.argv[1])
answers = {}
statuses = {}
with open(sys.argv[2], encoding="utf-8") as script:
    for line in script:
        if line.startswith("# canned "):
            path, _, body = line[len("# canned "):].rstrip("\n").partition(" ")
            body = re.sub(r"\{([^{}*]+)\*(\d+)\}", lambda m: m.group(1) * int(m.group(2)), body)
            answers[path] = body.replace("\\n", "\n").encode("utf-8")
        elif line.startswith("# canned-status "):
            path, _, code = line[len("# canned-status "):].strip().partition(" ")
            statuses[path] = int(code)
            answers.setdefault(path, b"refused")


class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self):
        path = self.path.split("?", 1)[0]
        body = answers.get(path)
        if self.command == "POST":
            self.rfile.read(int(self.headers.get("Content-Length") or 0))
        self.send_response(statuses.get(path, 200) if body is not None else 404)
        body = body if body is not None else b"not found"
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    do_GET = answer
    do_POST = answer

    def log_message(self, *args):
        pass


http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler).serve_forever()
