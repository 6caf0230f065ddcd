#!/usr/bin/env python3
"""A phone on a slow link, over loopback: downloads a web file from a running server at a fixed
rate through a small receive window (so the pace is the client's, not the kernel buffers'), then
breaks a second download off half way and resumes it with a Range request.

    slow-download.py PORT PATH [RATE_BYTES_PER_S]

Prints what it got; exits 1 when a download was cut off or the resumed bytes do not match."""
import hashlib
import socket
import sys
import time


def request(port, path, headers="", rate=None, stop_after=None):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16384)
    s.connect(("127.0.0.1", port))
    s.sendall(f"GET {path} HTTP/1.1\r\nHost: t\r\n{headers}\r\n".encode())
    data = b""
    started = time.monotonic()
    while b"\r\n\r\n" not in data:
        chunk = s.recv(65536)
        if not chunk:
            break
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    while len(body) < length and (stop_after is None or len(body) < stop_after):
        chunk = s.recv(4096)
        if not chunk:
            break
        body += chunk
        if rate:
            ahead = len(body) / rate - (time.monotonic() - started)
            if ahead > 0:
                time.sleep(ahead)
    s.close()
    return head.split(b"\r\n")[0].decode(), length, body, time.monotonic() - started


def main():
    port, path = int(sys.argv[1]), sys.argv[2]
    rate = int(sys.argv[3]) if len(sys.argv) > 3 else 200_000
    status, length, body, took = request(port, path, rate=rate)
    whole = len(body) == length
    print(f"at {rate} B/s: {status}, {len(body)} of {length} bytes in {took:.1f} s" +
          ("" if whole else " -- CUT OFF"))
    status, length, part, took = request(port, path, stop_after=length // 2)
    status, rest_length, rest, took = request(port, path, headers=f"Range: bytes={len(part)}-\r\n")
    _, _, reference, _ = request(port, path)
    resumed = part + rest
    same = hashlib.sha256(resumed).digest() == hashlib.sha256(reference).digest()
    print(f"broken off after {len(part)} bytes, resumed: {status}, {len(rest)} more bytes, "
          f"{'same as the whole file' if same else 'DIFFERENT from the whole file'}")
    sys.exit(0 if whole and same else 1)


main()
