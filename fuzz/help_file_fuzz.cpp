// Fuzz target for the help file readers: any bytes as the topic file and as the index file are
// read without a crash, and no decoded text outgrows the length its header gave.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "help/helpfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (file == nullptr) return 0;
    for (int n : {1, 2, 5, 50, 65535}) {
        help::TopicHeader header;
        if (!help::findTopic(file, n, header)) continue;
        help::DecodedTopic topic;
        if (help::readTopic(file, header, topic) && topic.text.size() > header.length) {
            __builtin_trap();
        }
    }
    std::rewind(file);
    auto titles = help::readIndex(file);
    if (titles.size() > size_t(help::maxIndexTitles)) __builtin_trap();
    for (const auto& t : titles) {
        if (t.size() > size_t(help::maxTitleLength)) __builtin_trap();
    }
    std::fclose(file);
    return 0;
}
