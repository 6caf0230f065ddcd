# Sourced by the test scripts that run a server of their own on loopback: a port nobody uses,
# and a wait (at most 5 s) until the server started in the background listens on it.
free_loopback_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
wait_for_loopback_port() {  # PORT
    for _ in $(seq 100); do
        (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}
