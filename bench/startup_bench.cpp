// Start-up to first frame: a whole run of the program that starts, draws its first screen and
// ends because its key script is empty.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

std::string emptyScript() {
    char name[] = "/tmp/quillon-bench-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return name;
}

void startUpToFirstFrame(benchmark::State& state) {
    std::string script = emptyScript();
    const char* argv[] = {QUILLON_BINARY, "--script", script.c_str(), "--dump", "/dev/null",
                          nullptr};
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawn(&pid, QUILLON_BINARY, nullptr, nullptr, const_cast<char**>(argv),
                        environ) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not end cleanly");
            break;
        }
    }
    std::remove(script.c_str());
}
BENCHMARK(startUpToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
