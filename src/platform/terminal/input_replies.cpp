// The terminal's answers to the questions asked at start-up: kitty flags, device attributes and
// mode reports in CSI sequences, the cursor style and palette colours in control strings.
#include <string>
#include <string_view>

#include "platform/terminal/input_parser.h"
#include "platform/terminal/input_parts.h"

namespace platform {

namespace {

constexpr size_t maxColour = 40;  // "rgb:ffff/ffff/ffff" and the like; more is noise

}  // namespace

namespace input {

bool csiReply(char final, const Params& p, const std::string& intermediates, TerminalReply& reply) {
    if (final == 'u') {
        reply.kind = TerminalReply::kittyFlags;
        reply.value = param(p, 0);
    } else if (final == 'c') {
        reply.kind = TerminalReply::deviceAttributes;
        // Parameter 4 of the primary device attributes: the terminal draws sixel graphics.
        for (size_t i = 1; i < p.size(); ++i)
            if (param(p, i) == 4) reply.value = 1;
    } else if (final == 'y' && intermediates == "$") {
        reply.kind = TerminalReply::modeReport;
        reply.mode = param(p, 0);
        reply.value = param(p, 1);
    } else {
        return false;
    }
    return true;
}

}  // namespace input

void InputParser::dispatchString(State kind) {
    const std::string& body = seq_;
    TerminalReply reply;
    if (kind == State::dcs) {
        // DECRQSS for DECSCUSR: "1$r2 q" (xterm, libvterm), "0$r2 q" (the VT's own numbering);
        // a refused question ("0$r") tells nothing.
        std::string_view answer(body);
        if (answer.size() < 5 || (answer[0] != '0' && answer[0] != '1') ||
            answer.substr(1, 2) != "$r" || answer.substr(answer.size() - 2) != " q")
            return;
        std::string_view setting = answer.substr(3, answer.size() - 5);
        if (setting.size() > 1 || (setting.size() == 1 && (setting[0] < '0' || setting[0] > '6')))
            return;
        reply.kind = TerminalReply::cursorStyle;
        reply.value = setting.empty() ? 0 : setting[0] - '0';
    } else {
        // OSC 4 ; slot ; colour: one palette slot as the terminal holds it.
        if (body.compare(0, 2, "4;")) return;
        size_t semicolon = body.find(';', 2);
        if (semicolon == std::string::npos || semicolon == 2 || semicolon > 5) return;
        int slot = 0;
        for (size_t i = 2; i < semicolon; ++i) {
            if (body[i] < '0' || body[i] > '9') return;
            slot = slot * 10 + (body[i] - '0');
        }
        std::string colour = body.substr(semicolon + 1);
        // Only a colour the terminal can be given back: letters, digits, '/', ':', '#', '.'.
        if (slot > 255 || colour.empty() || colour.size() > maxColour ||
            colour.find_first_not_of("0123456789abcdefABCDEFrgbRGBiI:/#.") != std::string::npos)
            return;
        reply.kind = TerminalReply::paletteColour;
        reply.mode = slot;
        reply.colour = colour;
    }
    replies_.push_back(reply);
}

}  // namespace platform
