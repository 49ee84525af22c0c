// Reading and writing the byte encoding of the help topics and the index of their titles.
#include "help/helpfile.h"

#include <cstring>

namespace help {

namespace {

// Turns topic text into a compact byte stream and back, and finds topics and titles in the two
// help files. encodeTopic and decodeTopic mirror each other, so a code added to one needs its
// branch in the other and a place in isCode. A reader calls findTopic first, which leaves the file
// just past the topic's header, then readTopic with that header to load and decode the bytes.
// readIndex works on the index file alone.
constexpr char lineBreak = '\x0D';
constexpr std::string_view stopText = ".  ";
constexpr std::string_view taskWord = "task";

// Low byte first whatever the machine's own order, as compileHelp writes it: 0x2C 0x01 gives 300.
uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

void append(std::string& text, size_t limit, std::string_view piece) {
    // Compared before subtracting, because an unsigned difference below zero would become a huge
    // room.
    size_t room = limit > text.size() ? limit - text.size() : 0;
    text.append(piece.substr(0, room));
}

// The run of equal bytes at `text`, cut at `most`.
size_t runLength(std::string_view text, size_t at, char c, size_t most) {
    size_t n = 0;
    while (at + n < text.size() && text[at + n] == c && n < most) ++n;
    return n;
}

// A byte that the decoder would read as a code cannot stand for itself.
bool isCode(uint8_t b) {
    // Above 0x7F this leaves 0xA0 (the centring mark), 0xA4-0xBF and 0xD0-0xFF to stand for
    // themselves.
    return b == HELP_TAB || (b >= 0x80 && b <= 0x9F) || b == HELP_END || b == HELP_TITLE ||
           b == HELP_TASK || (b >= 0xC0 && b <= 0xCF);
}

}  // namespace

DecodedTopic decodeTopic(const uint8_t* data, size_t size, size_t limit) {
    DecodedTopic topic;
    std::string& text = topic.text;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        if (b == HELP_END) break;
        if (b == HELP_TITLE) {
            topic.title.clear();
            while (i + 1 < size && !(data[i + 1] & 0x80)) topic.title += char(data[++i]);
            ++i;  // the byte that ends the title is dropped
        } else if (b == HELP_TAB) {
            append(text, limit, "   ");
        } else if (b >= 0x80 && b <= 0x8F) {
            append(text, limit, stopText);
        } else if (b >= HELP_BREAKS && b <= HELP_BREAKS + 15) {
            append(text, limit, std::string(b - HELP_BREAKS, lineBreak));
        } else if (b == HELP_TASK) {
            append(text, limit, taskWord);
        } else if (b >= HELP_BLANKS && b <= HELP_BLANKS + 15) {
            append(text, limit, std::string(b - HELP_BLANKS, ' '));
        } else {
            append(text, limit, std::string(1, char(b)));
        }
    }
    return topic;
}

bool encodeTopic(std::string_view title, std::string_view text, std::vector<uint8_t>& out,
                 std::string& error) {
    out.clear();
    if (!title.empty()) {
        out.push_back(HELP_TITLE);
        for (char c : title) {
            if (uint8_t(c) & 0x80) {
                error = "a title holds only characters below 128";
                return false;
            }
            out.push_back(uint8_t(c));
        }
        out.push_back(HELP_BLANKS);  // ends the title; dropped by the reader
    }
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = uint8_t(text[i]);
        // Tried before the runs of blanks, so that the stop takes its two blanks with it: a full
        // stop and four blanks become 0x80 0xC2.
        if (text.substr(i, stopText.size()) == stopText) {
            out.push_back(HELP_STOP);
            i += stopText.size();
        } else if (text.substr(i, taskWord.size()) == taskWord) {
            out.push_back(HELP_TASK);
            i += taskWord.size();
        } else if (b == uint8_t(lineBreak)) {
            // One code counts to 15 at most, so 17 breaks take two codes, 0x9F and 0x92.
            size_t n = runLength(text, i, lineBreak, 15);
            out.push_back(uint8_t(HELP_BREAKS + n));
            i += n;
        } else if (b == ' ' && runLength(text, i, ' ', 15) > 1) {
            size_t n = runLength(text, i, ' ', 15);
            out.push_back(n == 3 ? HELP_TAB : uint8_t(HELP_BLANKS + n));
            i += n;
        } else if (isCode(b) || b == 0) {
            // Zero is no code, but the viewer hands the text on as a C string, which a zero would
            // cut short.
            error = "byte " + std::to_string(b) + " cannot stand for itself in a help text";
            return false;
        } else {
            out.push_back(b);
            ++i;
        }
    }
    out.push_back(HELP_END);
    // Both sizes go into 16-bit header fields; the encoded one includes the title and the end
    // byte.
    if (out.size() > 0xFFFF || text.size() > 0xFFFF) {
        error = "a topic is longer than 65535 bytes";
        return false;
    }
    return true;
}

// Relies on topics stored in rising order of number. The header is overwritten by each one read,
// so it describes topic n only after true.
bool findTopic(std::FILE* file, int n, TopicHeader& header) {
    if (std::fseek(file, 0, SEEK_SET) != 0) return false;
    int previous = -1;
    for (;;) {
        uint8_t raw[topicHeaderSize];
        if (std::fread(raw, 1, sizeof raw, file) != sizeof raw) return false;
        header = {readU16(raw), readU16(raw + 2), readU16(raw + 4)};
        if (header.number == previous) return false;
        if (header.number >= n) return header.number == n;
        previous = header.number;
        // Seeking past the end can succeed; the next fread then comes up short and ends the walk.
        if (std::fseek(file, header.skip, SEEK_CUR) != 0) return false;
    }
}

bool readTopic(std::FILE* file, const TopicHeader& header, DecodedTopic& topic) {
    std::vector<uint8_t> encoded(header.skip);
    if (std::fread(encoded.data(), 1, encoded.size(), file) != encoded.size()) return false;
    topic = decodeTopic(encoded.data(), encoded.size(), header.length);
    return true;
}

std::vector<std::string> readIndex(std::FILE* file) {
    std::vector<std::string> titles;
    std::string title;
    int c;
    // The count is tested first, so nothing is read after the last title allowed. An int keeps
    // byte 0xFF distinct from EOF.
    while (int(titles.size()) < maxIndexTitles && (c = std::fgetc(file)) != EOF) {
        if (c == 0) {
            titles.push_back(title);
            title.clear();
        } else if (int(title.size()) < maxTitleLength) {
            title += char(c);
        }
    }
    // A last title without its closing zero is not in the list.
    return titles;
}

}  // namespace help
