// In-server cost of the two reads with a million players on the embedded store: own rank and
// top list, answer text included, each with its 99th percentile, on a quiet board and while 64
// threads keep sending durable rank updates. Also the start-up rebuild of the index from the file
// and the memory the loaded board takes. Run by hand:
//   server_store_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "BoardPopulator.h"
#include "RankIndex.h"
#include "ResponseText.h"
#include "SqliteStore.h"

namespace {

// The populator, the check after loading and the random ids all use this count, so an id drawn
// below it belongs to a player that was written.
constexpr size_t Players = 1000000;

// Reads the resident set size from Linux's /proc. Skipping the six characters of "VmRSS:" leaves
// padding, a number and a unit; stol passes over the padding and stops at the unit. The result is
// 0 if the line is absent.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// The populated store that the read benchmarks share, with the time and memory its opening took.
// The directory carries the process id, so concurrent runs do not share files.
struct LoadedBoard {
    std::filesystem::path dir;
    std::unique_ptr<dh::SqliteStore> store;
    double rebuildSeconds = 0;
    double loadedMiB = 0;

    LoadedBoard() {
        dir = std::filesystem::temp_directory_path() / ("dh-lb-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::string error;
        if (!dh::BoardPopulator::Populate(dir, Players, error)) {
            std::fprintf(stderr, "populate failed: %s\n", error.c_str());
            std::exit(1);
        }
        // Both baselines are taken after populating, so writing the million rows counts neither
        // towards the rebuild time nor towards the memory growth.
        long before = ResidentKiB();
        auto start = std::chrono::steady_clock::now();
        store = dh::SqliteStore::Open(dir, error);
        rebuildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        loadedMiB = (ResidentKiB() - before) / 1024.0;
        // A store that opens but holds a different number of players is rejected too, since its
        // figures would describe another board size.
        if (!store || store->LoadedAtStart() != Players) {
            std::fprintf(stderr, "open failed: %s\n", error.c_str());
            std::exit(1);
        }
    }
    ~LoadedBoard() {
        // The store has to let go of its file before the directory is deleted; left to the member
        // destructors, it would be released only after this body.
        store.reset();
        std::filesystem::remove_all(dir);
    }
};

// Built on the first call and kept until the process exits, so the costly set-up happens once and
// only if a selected benchmark needs it. Callers fetch it before their timing loop. Score changes
// made by the updating benchmarks stay in it for whatever runs later.
LoadedBoard& Board() {
    static LoadedBoard board;
    return board;
}

// Sorts the caller's samples in place and reads the quantiles by index: with 200,000 samples, p50
// is element 100,000. There must be at least one sample. The bound in the lambda keeps a quantile
// of 1 on the last element.
void ReportLatencies(benchmark::State& state, std::vector<double>& micros) {
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
}

void BM_OwnRank(benchmark::State& state) {
    auto& board = Board();
    std::mt19937_64 random(1);
    std::vector<double> micros;
    // Room for 1,048,576 samples, more than the 200,000 iterations, so the vector does not
    // reallocate during the loop.
    micros.reserve(1 << 20);
    for (auto _ : state) {
        // The id is drawn before the clock starts, so the percentiles cover only the lookup and
        // the answer text. The benchmark's own time per iteration includes the drawing as well.
        std::string id = dh::BoardPopulator::IdOf(random() % Players);
        auto start = std::chrono::steady_clock::now();
        auto answer = board.store->Rank(id);
        std::string text = dh::ResponseText::Rank(*answer);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(text);
    }
    ReportLatencies(state, micros);
    state.counters["players"] = static_cast<double>(Players);
    state.counters["rebuild_s"] = board.rebuildSeconds;
    state.counters["board_MiB"] = board.loadedMiB;
}
BENCHMARK(BM_OwnRank)->Iterations(200000)->Unit(benchmark::kMicrosecond);

void BM_TopList(benchmark::State& state) {
    auto& board = Board();
    std::vector<double> micros;
    micros.reserve(1 << 20);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // The argument is the list length, 10 or 100, and each is reported as a separate run.
        auto entries = board.store->Top(static_cast<size_t>(state.range(0)));
        std::string text = dh::ResponseText::TopList(*entries);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(text);
    }
    ReportLatencies(state, micros);
}
BENCHMARK(BM_TopList)->Arg(10)->Arg(100)->Iterations(200000)->Unit(benchmark::kMicrosecond);

// The reads while uploads stream in: each committed batch goes into the index in short stretches
// under the index lock, so this shows how long a read may wait for one.
class UpdateStream {
public:
    // Starts 64 writers that run until destruction. They hold a reference to the store, so it must
    // outlive the stream. Each thread has its own seed and therefore its own series of ids and
    // scores. The ids belong to existing players, so updates move players about without enlarging
    // the board.
    explicit UpdateStream(dh::SqliteStore& store) {
        for (int t = 0; t < 64; ++t) {
            threads_.emplace_back([this, &store, t] {
                std::mt19937_64 random(100 + t);
                while (!stop_) {
                    dh::PlayerRecord record{dh::BoardPopulator::IdOf(random() % Players), "moving",
                                            static_cast<int32_t>(random() % 20000), 3};
                    // Only uploads the store accepted are counted.
                    if (store.Submit(record)) {
                        ++uploads_;
                    }
                }
            });
        }
    }
    // Raises the flag first, then joins; a thread notices it after finishing its current Submit.
    // Destroying a thread that is still joinable would terminate the program.
    ~UpdateStream() {
        stop_ = true;
        for (auto& thread : threads_) {
            thread.join();
        }
    }
    uint64_t Uploads() const { return uploads_; }

private:
    // Atomic because the benchmark thread writes the flag while all the writers poll it.
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> uploads_{0};
    std::vector<std::thread> threads_;
};

void BM_OwnRankWhileUpdating(benchmark::State& state) {
    auto& board = Board();
    // Writers are already running when the loop begins and are joined when the function returns,
    // so they do not carry over into the next benchmark.
    UpdateStream stream(*board.store);
    std::mt19937_64 random(3);
    std::vector<double> micros;
    micros.reserve(1 << 20);
    auto began = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::string id = dh::BoardPopulator::IdOf(random() % Players);
        auto start = std::chrono::steady_clock::now();
        auto answer = board.store->Rank(id);
        std::string text = dh::ResponseText::Rank(*answer);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(text);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ReportLatencies(state, micros);
    state.counters["updates_per_s"] = stream.Uploads() / seconds;
}
BENCHMARK(BM_OwnRankWhileUpdating)->Iterations(300000)->Unit(benchmark::kMicrosecond);

void BM_TopListWhileUpdating(benchmark::State& state) {
    auto& board = Board();
    UpdateStream stream(*board.store);
    std::vector<double> micros;
    micros.reserve(1 << 20);
    auto began = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto entries = board.store->Top(10);
        std::string text = dh::ResponseText::TopList(*entries);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(text);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ReportLatencies(state, micros);
    state.counters["updates_per_s"] = stream.Uploads() / seconds;
}
BENCHMARK(BM_TopListWhileUpdating)->Iterations(300000)->Unit(benchmark::kMicrosecond);

// The in-memory part of an update (the file write is measured over HTTP by run-http-bench.sh).
void BM_IndexUpsert(benchmark::State& state) {
    // Static, so a repeated call of this function reuses the filled index instead of inserting a
    // million players again. It is separate from the shared board and needs no file.
    static dh::RankIndex index;
    static bool filled = false;
    std::mt19937_64 random(2);
    if (!filled) {
        for (size_t i = 0; i < Players; ++i) {
            index.Upsert({dh::BoardPopulator::IdOf(i), "name", static_cast<int32_t>(random() % 20000), 1},
                         i + 1);
        }
        filled = true;
    }
    // Filling used sequences 1 to Players, so the updates continue from the next number.
    uint64_t sequence = Players + 1;
    std::vector<double> micros;
    micros.reserve(1 << 20);
    for (auto _ : state) {
        // Building the record, with its id and random score, stays outside the measured span; only
        // Upsert is timed.
        dh::PlayerRecord record{dh::BoardPopulator::IdOf(random() % Players), "moved",
                                static_cast<int32_t>(random() % 20000), 2};
        auto start = std::chrono::steady_clock::now();
        index.Upsert(record, sequence++);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    ReportLatencies(state, micros);
}
BENCHMARK(BM_IndexUpsert)->Iterations(200000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
