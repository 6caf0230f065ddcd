// Reading a content file with the line of every value: a deeply nested (damaged) file is refused
// at once, and a large sane one costs time and memory in step with its size.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/assets/LocatedJson.h"

namespace {

// "[[[[...]]]]" of `bytes` bytes: a file damaged (or made) to nest without end.
void BM_NestedArrays(benchmark::State& state) {
    std::size_t depth = std::size_t(state.range(0)) / 2;
    std::string text = std::string(depth, '[') + std::string(depth, ']');
    for (auto _ : state) {
        dh::LocatedJson doc;
        benchmark::DoNotOptimize(doc.Parse(text, "nested.json"));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_NestedArrays)->Arg(10 << 10)->Arg(40 << 10)->Arg(400 << 10);

// An array of `n` objects of a few members each, nested 8 deep: the shape of a large content
// file.
void BM_WideDocument(benchmark::State& state) {
    std::string text = "[";
    for (int i = 0; i < state.range(0); ++i) {
        text += i ? "," : "";
        text += "{\"key\": \"char" + std::to_string(i) +
                "\", \"stats\": {\"a\": [1, 2, {\"b\": [[[[3]]]]}]}, \"name\": \"x\"}\n";
    }
    text += "]";
    for (auto _ : state) {
        dh::LocatedJson doc;
        benchmark::DoNotOptimize(doc.Parse(text, "wide.json"));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_WideDocument)->Arg(100)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
