// The program's entry point: reads the command line, starts the stand-in PC with the chosen back
// end, and runs the list loop until the program ends.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/batch.h"
#include "app/cmdline.h"
#include "files/taskcommands.h"
#include "platform/platform.h"
#include "screen/input.h"

namespace {

// The recovery file is written once the program has waited this long after the last input.
constexpr uint32_t recoveryDelayTicks = uint32_t(4 * platform::ticksPerSecond);

// A long list takes some megabytes, each page of which costs the kernel a fault when it is first
// touched. Large blocks come from the heap instead of mappings of their own, so that memory freed
// is used again instead of being unmapped and faulted in anew; the heap is given its room at once
// and, beyond its first megabyte, offered to the kernel in large pages, one fault for 2 MiB. A
// short run stays within that first megabyte and never touches a large page. The PDF export keeps
// small pages: its compressor's tables and font buffers would hold large ones barely used, and
// it runs slower with them (about 2 MiB more and 15 ms longer on a long list).
void prepareHeap(bool largePages) {
#if !defined(__SANITIZE_ADDRESS__)
    constexpr size_t room = size_t(64) << 20;  // address space only, until it is touched
    constexpr uintptr_t largePage = uintptr_t(2) << 20;
    constexpr uintptr_t smallPart = uintptr_t(1) << 20;
    mallopt(M_MMAP_THRESHOLD, int(room / 2));
    mallopt(M_TRIM_THRESHOLD, int(room));
    mallopt(M_TOP_PAD, int(room));
    if (largePages) {
        // The break moves on to where the room's small part ends on the edge of a large page;
        // the bytes passed over are never touched, and the heap goes on behind them.
        const auto now = reinterpret_cast<uintptr_t>(sbrk(0));
        const uintptr_t begin = ((now + smallPart + largePage - 1) & ~(largePage - 1)) - smallPart;
        if (begin > now && sbrk(intptr_t(begin - now)) == reinterpret_cast<void*>(-1))
            largePages = false;
    }
    const auto from = reinterpret_cast<uintptr_t>(sbrk(0)) + smallPart;
    // One allocation larger than what the heap has left makes it grow by the whole room; the
    // compiler may not leave it out.
    void* volatile grown = std::malloc(size_t(256) << 10);
    std::free(grown);
    const uintptr_t to = reinterpret_cast<uintptr_t>(sbrk(0)) & ~(largePage - 1);
    if (largePages && to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)largePages;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    prepareHeap(!app::drawsPages(argc, argv));
    if (app::isBatch(argc, argv)) return app::runBatch(argc, argv);
    app::CommandLine line;
    std::string problem = app::parseCommandLine(argc, argv, line);
    if (!problem.empty()) {
        std::fprintf(stderr, "quillon: %s\n%s", platform::printable(problem).c_str(),
                     app::usageText());
        return 2;
    }
    if (line.showHelp) {
        std::fputs(app::usageText(), stdout);
        return 0;
    }
    if (line.showVersion) {
        std::puts("quillon 1.0");
        return 0;
    }
    try {
        if (line.options.headless) app::readScript(line.options);
        platform::start(line.options);
    } catch (const std::exception& e) {
        // Nothing of the screen has been touched yet: a plain message and status 2.
        std::fprintf(stderr, "quillon: %s\n", platform::printable(e.what()).c_str());
        return 2;
    }
    // Ended from outside, the program keeps unsaved changes in a recovery file; a crash or a
    // kill loses no more than what was typed in the last seconds before the program last waited.
    app::setForcedEndHook(files::keepUnsavedList);
    screen::setIdleTask(files::keepRecoveryUpToDate, recoveryDelayTicks);
    return app::run(line.taskFile);
}
