// The least a terminal frame could cost: the changed cells themselves, each run of them with
// one cursor move and a colour change wherever its colours change. Shared by the terminal
// tests and the byte benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/painter.h"

namespace rig {

inline size_t colourCost(platform::ColourMode mode, int fg, int bg) {
    static const int nearest256[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                       240, 63, 83, 87, 203, 207, 227, 231};
    auto one = [&](int pc) -> size_t {
        switch (mode) {
            case platform::ColourMode::ansi16:
                return 2;
            case platform::ColourMode::palette256:
                return 5 + std::to_string(nearest256[pc]).size();
            case platform::ColourMode::trueColour: {
                uint32_t rgb = platform::pcPalette[pc];
                return 5 + std::to_string(rgb >> 16).size() +
                       std::to_string((rgb >> 8) & 0xFF).size() +
                       std::to_string(rgb & 0xFF).size() + 2;
            }
        }
        return 0;
    };
    return 3 + one(fg) + 1 + one(bg);  // ESC [ fg ; bg m
}

// Cells are 80 columns wide, `before` and `after` of the same size.
inline size_t leastCost(const std::vector<uint16_t>& before, const std::vector<uint16_t>& after,
                        platform::ColourMode mode) {
    size_t cost = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        if (before[i] == after[i]) continue;
        int row = static_cast<int>(i / 80), col = static_cast<int>(i % 80);
        bool runStart = col == 0 || before[i - 1] == after[i - 1];
        if (runStart) cost += 4 + std::to_string(row + 1).size() + std::to_string(col + 1).size();
        uint8_t attr = after[i] >> 8;
        if (runStart || (after[i - 1] >> 8) != attr)
            cost += colourCost(mode, attr & 15, attr >> 4 & 7);
        cost += platform::cp437Utf8(static_cast<uint8_t>(after[i] & 0xFF)).size();
    }
    return cost;
}

}  // namespace rig
