// What a flood of typed keys costs the terminal back end: the input parser alone, and the back
// end reading 64 KB from its tty (a pipe here) and handing over every key. Figures per key.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/terminal/input_parser.h"
#include "platform/terminal/terminal.h"

namespace {

// Words, blanks and a Ctrl+Down now and then, as a pasted task list types them.
std::string flood(size_t bytes) {
    static const char* const words[] = {"plan", "budget", "Anna", "review", "call", "ship"};
    std::string out;
    for (int i = 0; out.size() < bytes; ++i) {
        out += words[i % 6];
        out += i % 6 == 5 ? "\x1b[1;5B" : " ";
    }
    return out;
}

void parserFlood(benchmark::State& state) {
    const std::string bytes = flood(70 * 1024);
    size_t keys = 0;
    for (auto _ : state) {
        platform::InputParser parser;
        for (unsigned char b : bytes)
            parser.feed(b, 1000);
        platform::InputEvent e;
        while (parser.nextEvent(e))
            ++keys;
    }
    state.counters["per_key"] =
        benchmark::Counter(double(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["keys"] = double(keys) / double(state.iterations());
}
BENCHMARK(parserFlood)->Unit(benchmark::kMillisecond);

void backendFlood(benchmark::State& state) {
    const std::string bytes = flood(60 * 1024);  // what a pipe holds at once
    int toBackend[2];
    if (pipe(toBackend) != 0) std::abort();
    // The back end's own output (its modes) is thrown away.
    int devNull = open("/dev/null", O_WRONLY);
    platform::TerminalConfig config;
    platform::TerminalBackend backend(toBackend[0], devNull, config);
    size_t keys = 0;
    for (auto _ : state) {
        if (write(toBackend[1], bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
        platform::InputEvent e;
        while (backend.wait(0, e))
            ++keys;
    }
    state.counters["per_key"] =
        benchmark::Counter(double(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["keys"] = double(keys) / double(state.iterations());
    for (int fd : {toBackend[0], toBackend[1], devNull})
        close(fd);
}
BENCHMARK(backendFlood)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
