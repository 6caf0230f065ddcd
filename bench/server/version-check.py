#!/usr/bin/env python3
"""Upgrading and downgrading the embedded store between two builds of the server, on loopback.

    version-check.py OLD_BINARY NEW_BINARY

1. Upgrade: the old server takes uploads and is killed (SIGKILL) with its upload log unfolded; the
   new one starts on that folder and must hold every acknowledged upload.
2. Downgrade: the new server takes uploads and is killed the same way; the old one must refuse
   the folder (exit with an error, the folder unchanged), and the new one, started again, must
   hold every acknowledged upload.
Prints what happened; exits 1 when an acknowledged upload is missing or the old server started."""
import hashlib
import http.client
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse


def start(binary, data):
    process = subprocess.Popen([binary, "--listen", "127.0.0.1:0", "--data-dir", data,
                                "--rate-limit-id", "0", "--rate-limit-address", "0",
                                "--rate-limit-new-ids", "0", "--top", "10000"],
                               stderr=subprocess.PIPE, text=True,
                               # off by its variable, which an older build leaves alone
                               env=dict(os.environ, DUELHALL_LB_RATE_LIMIT_NEW_IDS_TOTAL="0"))
    lines = []
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        line = process.stderr.readline()
        if not line:
            break
        lines.append(line)
        match = re.search(r"ready on http://127\.0\.0\.1:(\d+)", line)
        if match:
            threading.Thread(target=lambda: [lines.append(l) for l in process.stderr], daemon=True).start()
            return process, int(match.group(1)), lines
    process.wait(10)
    return process, None, lines


def upload_all(port, players, rounds):
    acknowledged = {}
    lock = threading.Lock()

    def worker(first):
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        for r in range(rounds):
            for p in range(first, players, 8):
                score = 1000 * r + p
                field = f"id={1000 + p}&username=p{p}&score={score}&profileImageNumber=0"
                body = urllib.parse.urlencode({"RankField": field})
                connection.request("POST", "/inapp/updatedb.php", body,
                                   {"Content-Type": "application/x-www-form-urlencoded"})
                answer = connection.getresponse()
                answer.read()
                if answer.status == 200:
                    with lock:
                        acknowledged[str(1000 + p)] = score

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return acknowledged


def board(port):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    connection.request("GET", "/inapp/toplist.php")
    text = connection.getresponse().read().decode()
    rows = {}
    for line in text.split("\n"):
        if line:
            position, avatar, score, name = line.split("=", 3)
            rows[str(1000 + int(name[1:]))] = int(score)
    return rows


def folder_digest(data):
    digest = {}
    for name in sorted(os.listdir(data)):
        path = os.path.join(data, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                digest[name] = hashlib.sha256(f.read()).hexdigest()
    return digest


def missing(acknowledged, rows):
    return sum(1 for player, score in acknowledged.items() if rows.get(player) != score)


def main():
    old, new = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="dh-versions-")
    ok = True
    try:
        # 1. Upgrade.
        data = os.path.join(work, "upgrade")
        process, port, _ = start(old, data)
        acknowledged = upload_all(port, 1000, 3)
        process.send_signal(signal.SIGKILL)
        process.wait()
        process, port, lines = start(new, data)
        rows = board(port)
        lost = missing(acknowledged, rows)
        print(f"upgrade: old server killed after {len(acknowledged)} players' last uploads were acknowledged "
              f"(3 each); new server: {lost} missing or older")
        print("  new server said: " + "".join(l for l in lines if "took over" in l or "replayed" in l).strip())
        ok = ok and lost == 0
        process.send_signal(signal.SIGTERM)
        process.wait()

        # 2. Downgrade.
        data = os.path.join(work, "downgrade")
        process, port, _ = start(new, data)
        acknowledged = upload_all(port, 1000, 3)
        process.send_signal(signal.SIGKILL)
        process.wait()
        before = folder_digest(data)
        process, port, lines = start(old, data)
        if port is not None:
            print("downgrade: the OLD SERVER STARTED on the new folder")
            rows = board(port)
            print(f"  it shows {len(rows)} players; {missing(acknowledged, rows)} of {len(acknowledged)} "
                  "acknowledged uploads missing or older")
            process.send_signal(signal.SIGKILL)
            process.wait()
            ok = False
        else:
            print(f"downgrade: the old server refused the folder (exit {process.returncode}): "
                  + "".join(lines).strip())
            after = folder_digest(data)
            print("  the folder is " + ("unchanged" if after == before else "CHANGED: " +
                                        str(sorted(set(after.items()) ^ set(before.items())))))
            ok = ok and after == before
        process, port, lines = start(new, data)
        rows = board(port)
        lost = missing(acknowledged, rows)
        print(f"  new server again: {lost} of {len(acknowledged)} acknowledged missing or older")
        ok = ok and lost == 0
        process.send_signal(signal.SIGTERM)
        process.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(0 if ok else 1)


main()
