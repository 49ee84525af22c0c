// A started screen for the screen tests: the stand-in PC headless on a key script, the video
// start-up and the mouse done, and helpers that fill and compare the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/platform.h"
#include "screen/input.h"
#include "screen/modes.h"
#include "screen/output.h"
#include "support/screen_harness.h"

class ScreenTest : public ::testing::Test {
  protected:
    void start(const std::string& script = "", platform::Adapter adapter = platform::Adapter::vga) {
        startHeadless(script, adapter);
        screen::videoStartUp();
        screen::mouseInit(screen::screenInfo);
    }

    // Every row shows its own letters so that a moved or lost cell stands out.
    static void fillScreen(uint8_t attr = 0x17) {
        for (int row = 0; row <= screen::lastRow; ++row) {
            std::string text;
            for (int col = 0; col < 80; ++col)
                text += char('A' + (row * 7 + col) % 26);
            screen::putText(row, 0, attr, text.c_str());
        }
    }

    // The characters of a row of the screen as the dump shows it, from col, count of them.
    static std::string text(int row, int col, int count) {
        return currentScreen().row(row).substr(size_t(col), size_t(count));
    }

    // The pixels of the graphics screen, one colour index per pixel.
    static std::vector<uint8_t> pixels() {
        const int count = (platform::getmaxx() + 1) * (platform::getmaxy() + 1);
        return std::vector<uint8_t>(platform::framebuffer(), platform::framebuffer() + count);
    }

    // The cell's pixels show the font's glyph in the attribute's colours.
    static ::testing::AssertionResult glyphDrawn(int row, int col, uint8_t ch, uint8_t attr) {
        const platform::FontInfo font = platform::biosFontInfo(1);
        const int width = platform::getmaxx() + 1;
        const uint8_t* fb = platform::framebuffer();
        for (int line = 0; line < font.points; ++line) {
            const uint8_t bits = font.glyphs[ch * font.points + line];
            for (int bit = 0; bit < 8; ++bit) {
                const uint8_t want = (bits & (0x80 >> bit)) ? attr & 15 : (attr >> 4) & 7;
                const int x = col * 8 + bit, y = row * font.points + line;
                if (fb[y * width + x] != want) {
                    return ::testing::AssertionFailure()
                           << "cell (" << row << "," << col << ") pixel (" << x << "," << y
                           << ") is " << int(fb[y * width + x]) << ", want " << int(want);
                }
            }
        }
        return ::testing::AssertionSuccess();
    }
};
