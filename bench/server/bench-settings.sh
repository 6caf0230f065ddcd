# Sourced by the server benchmarks (run-http-bench.sh, compare-fronts.sh) after root and build are
# set: the settings they share, by variable. PORT: the server's port (default: any free one).
# SERVER_CPUS and LOAD_CPUS: lists for taskset, so that the servers and the load generators run
# on cores of their own. NO_BUILD=1: the build folder is measured as it is (an older release's,
# say); otherwise bench_build TARGETS... builds them first.
listen_port="${PORT:-0}"
on_server=(); on_load=()
[ -n "${SERVER_CPUS:-}" ] && on_server=(taskset -c "$SERVER_CPUS")
[ -n "${LOAD_CPUS:-}" ] && on_load=(taskset -c "$LOAD_CPUS")

bench_build() {  # bench_build TARGETS...
    [ "${NO_BUILD:-0}" = 1 ] && return 0
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j "$(nproc)" --target "$@" >/dev/null
}
