#!/usr/bin/env python3
"""Players behind one address (a carrier's address translation), at the game's own rhythm, against
a running server, over loopback.

    crowd-behind-one-address.py PORT [PLAYERS] [SECONDS] [FROM_ADDRESS]

Half the players are on the board already (uploaded first from other addresses), half are new.
Every player starts the main menu every 30-60 s (one rank update); every second visit it also
opens the leaderboard screen (the top list and its own rank). Each request goes on a fresh
connection, as a phone's requests minutes apart do. Prints how many requests were answered (any
status but 429/503/no answer counts as answered), by kind, and how long new players waited to be
on the board (the game sends again only at its next visit)."""
import http.client
import random
import socket
import sys
import threading
import time
import urllib.parse

port = int(sys.argv[1])
players = int(sys.argv[2]) if len(sys.argv) > 2 else 300
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 150
source = sys.argv[4] if len(sys.argv) > 4 else "127.0.0.2"

lock = threading.Lock()
counts = {}  # kind -> [sent, answered]
first_try = {}
on_board = {}


def request(method, path, body=None, source_address=source):
    try:
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30,
                                                source_address=(source_address, 0))
        headers = {"Content-Type": "application/x-www-form-urlencoded"} if body else {}
        connection.request(method, path, body, headers)
        answer = connection.getresponse()
        text = answer.read().decode(errors="replace")
        connection.close()
        return answer.status, text
    except (OSError, http.client.HTTPException):
        return 0, ""


def count(kind, status):
    with lock:
        sent_answered = counts.setdefault(kind, [0, 0])
        sent_answered[0] += 1
        if status not in (0, 429, 503):
            sent_answered[1] += 1


def upload(pid, score, source_address=source):
    field = f"id={pid}&username=crowd{pid}&score={score}&profileImageNumber=1"
    return request("POST", "/inapp/updatedb.php", urllib.parse.urlencode({"RankField": field}),
                   source_address)


def player(index, new, start):
    pid = 7700000000 + index
    rng = random.Random(index)
    time.sleep(rng.uniform(0, 60))  # players come in over the first minute
    visit = 0
    score = 100 + index
    while time.monotonic() - start < seconds:
        if new and pid not in first_try:
            with lock:
                first_try[pid] = time.monotonic()
        status, _ = upload(pid, score)
        count("rank update" + (" (new player)" if new else ""), status)
        if status == 200 and new and pid not in on_board:
            with lock:
                on_board[pid] = time.monotonic()
        if visit % 2 == 1:
            status, _ = request("GET", "/inapp/toplist.php")
            count("top list", status)
            status, _ = request("GET", f"/inapp/getrank.php?id={pid}")
            count("own rank", status)
        visit += 1
        time.sleep(rng.uniform(30, 60))


def main():
    # The existing half, uploaded once from addresses of their own.
    for index in range(0, players, 2):
        status, _ = upload(7700000000 + index, 100 + index, f"127.0.{10 + index // 250}.{1 + index % 250}")
        if status != 200:
            print(f"setup upload refused: {status}")
    start = time.monotonic()
    threads = [threading.Thread(target=player, args=(i, i % 2 == 1, start), daemon=True) for i in range(players)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(seconds + 120)
    total_sent = sum(c[0] for c in counts.values())
    total_answered = sum(c[1] for c in counts.values())
    print(f"{players} players behind {source} for {seconds:.0f} s: {total_answered} of {total_sent} requests "
          f"answered ({100.0 * total_answered / max(1, total_sent):.1f} %)")
    for kind, (sent, answered) in sorted(counts.items()):
        print(f"  {kind}: {answered} of {sent} ({100.0 * answered / max(1, sent):.1f} %)")
    waits = sorted(on_board[p] - first_try[p] for p in on_board)
    new_players = len(first_try)
    print(f"  new players on the board: {len(on_board)} of {new_players}; waited at most "
          f"{(waits[-1] if waits else 0):.1f} s from their first try" +
          (f", {sum(1 for w in waits if w > 60)} over a minute" if waits else ""))


main()
