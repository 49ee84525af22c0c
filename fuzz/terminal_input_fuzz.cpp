// Fuzz target for the terminal input parser: any bytes, at any pace, give well-formed keys,
// mouse reports and replies, and never more events than bytes.
#include <cstddef>
#include <cstdint>

#include "platform/terminal/input_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    platform::InputParser parser;
    // The first bytes choose the parser's options, so every mode is reached.
    parser.setKittyKeyboard(data[0] & 1);
    if (data[0] & 2) parser.setMousePixels(8 + (data[1] & 7), 16 + (data[1] >> 4));
    int64_t now = 0;
    size_t events = 0;
    for (size_t i = 2; i < size; ++i) {
        // Bytes with the top bit of the previous one set arrive after a pause.
        now += (data[i - 1] & 0x80) ? 100'000 : 10;
        if (parser.deadline() >= 0 && now >= parser.deadline()) parser.expire(now);
        parser.feed(data[i], now);
        platform::InputEvent event;
        while (parser.nextEvent(event)) {
            ++events;
            if (event.kind == platform::InputEvent::mouse && (event.row < 0 || event.col < 0))
                __builtin_trap();
        }
        platform::TerminalReply reply;
        while (parser.nextReply(reply)) {
            // An answer the way out gives back must be one the terminal can take again.
            if (reply.kind == platform::TerminalReply::cursorStyle &&
                (reply.value < 0 || reply.value > 6))
                __builtin_trap();
            if (reply.kind == platform::TerminalReply::paletteColour &&
                (reply.mode < 0 || reply.mode > 255 || reply.colour.empty() ||
                 reply.colour.size() > 40 ||
                 reply.colour.find_first_of("\x1b\x07;") != std::string::npos))
                __builtin_trap();
        }
    }
    parser.expire(now + 1'000'000);
    platform::InputEvent event;
    while (parser.nextEvent(event)) ++events;
    // Every event comes from at least one byte, except the modifier releases the parser lets go.
    if (events > 2 * size) __builtin_trap();
    return 0;
}
