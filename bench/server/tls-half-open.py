#!/usr/bin/env python3
"""Half-open TLS connections against a server binary, over loopback: its memory while they are
open and after they are gone.

    tls-half-open.py SERVER_BINARY [CONNECTIONS]

Starts the server with a throw-away certificate, opens CONNECTIONS connections from 50 loopback
addresses that each send the first 100 bytes of a real ClientHello and then nothing, holds them
for 5 s, closes them, and reads the server's resident memory (VmRSS) before, during, and 15 s
after."""
import os
import resource
import socket
import ssl
import subprocess
import sys
import tempfile
import time

binary = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
work = tempfile.mkdtemp(prefix="dh-tls-half-")
cert, key = os.path.join(work, "cert.pem"), os.path.join(work, "key.pem")
subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", cert],
               check=True, capture_output=True)
server = subprocess.Popen([binary, "--listen", "127.0.0.1:0", "--data-dir", os.path.join(work, "data"),
                           "--tls-cert", cert, "--tls-key", key, "--rate-limit-address", "0",
                           "--max-connections-per-address", "1000"],
                          stderr=subprocess.PIPE, text=True)
port = None
while port is None:
    line = server.stderr.readline()
    if "ready on https://127.0.0.1:" in line:
        port = int(line.split("ready on https://127.0.0.1:")[1].split()[0])


def rss():
    with open(f"/proc/{server.pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) // 1024


# A real ClientHello, cut after 100 bytes.
context = ssl.create_default_context()
incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
tls = context.wrap_bio(incoming, outgoing, server_hostname="127.0.0.1")
try:
    tls.do_handshake()
except ssl.SSLWantReadError:
    pass
hello = outgoing.read()[:100]

print(f"server at start: {rss()} MiB")
sockets = []
for i in range(count):
    s = socket.socket()
    s.bind((f"127.0.3.{1 + i % 50}", 0))
    s.connect(("127.0.0.1", port))
    s.send(hello)
    sockets.append(s)
time.sleep(5)
print(f"with {count} half-open TLS connections: {rss()} MiB")
for s in sockets:
    s.close()
time.sleep(15)
print(f"15 s after they closed: {rss()} MiB")
server.terminate()
server.wait()
subprocess.run(["rm", "-rf", work])
