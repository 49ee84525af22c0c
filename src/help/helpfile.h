// The two help files: the topic file, whose texts are kept in a compact byte encoding, and the
// index of topic titles. Reading, decoding and (for the help compiler) encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace help {

inline constexpr const char* helpFileName = "qln.hlp";
inline constexpr const char* indexFileName = "qlnindx.hlp";

// Bytes of the encoding.
constexpr uint8_t HELP_TAB = 0x09;          // three blanks
constexpr uint8_t HELP_STOP = 0x80;         // 0x80-0x8F: ".  "
constexpr uint8_t HELP_BREAKS = 0x90;       // 0x90 + n: n line breaks
constexpr uint8_t HELP_END = 0xA1;          // end of the topic
constexpr uint8_t HELP_TITLE = 0xA2;        // a title follows, up to a byte with bit 7 set
constexpr uint8_t HELP_TASK = 0xA3;         // the word "task"
constexpr uint8_t HELP_BLANKS = 0xC0;       // 0xC0 + n: n blanks
constexpr size_t topicHeaderSize = 6;       // number, skip, length: three u16
constexpr int maxIndexTitles = 50;
constexpr int maxTitleLength = 39;

struct TopicHeader {
    uint16_t number = 0;
    uint16_t skip = 0;    // encoded bytes after the header
    uint16_t length = 0;  // bytes of text once decoded
};

struct DecodedTopic {
    std::string title;  // shown on the window's top border; empty when the topic has none
    std::string text;   // message-style text: 0x0D breaks lines, 0xA0 centres one
};

// Decodes up to the end byte (or the end of the data), never producing more than `limit`
// bytes of text: a damaged file cannot make the text outgrow the length its header gave.
DecodedTopic decodeTopic(const uint8_t* data, size_t size, size_t limit);

// Encodes a text and its title in the short forms where they fit, ending with the end byte.
// Fails (false, with the reason in `error`) for bytes the encoding cannot carry as themselves.
bool encodeTopic(std::string_view title, std::string_view text, std::vector<uint8_t>& out,
                 std::string& error);

// Reads topic headers from the start of `file` until topic n, skipping the texts before it. The
// walk stops at the end of the file, at a number past n, or where a header repeats the number
// before it. True with the file positioned at the topic's text when topic n is there.
bool findTopic(std::FILE* file, int n, TopicHeader& header);

// Reads the encoded text of a found topic and decodes it; false when the file ends early.
bool readTopic(std::FILE* file, const TopicHeader& header, DecodedTopic& topic);

// The titles of the index file, at most 50 of at most 39 characters each (longer ones are cut).
std::vector<std::string> readIndex(std::FILE* file);

}  // namespace help
