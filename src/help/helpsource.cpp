// Parsing the help source and compiling it into the topic and index files.
#include "help/helpsource.h"

#include <cstdint>

#include "help/helpfile.h"

namespace help {

namespace {

// Turns the readable help source into the bytes of the topic file and the index file, in two
// passes. parseHelpSource cuts the source into lines and has parseTopicLine open a topic or
// addLine extend the last one; compileHelp then encodes the finished topics in order. The flag
// inParagraph, owned by parseHelpSource and changed by addLine, decides whether a line is joined
// to the text before it. Both passes stop at the first error and leave a message.
constexpr char lineBreak = '\x0D';
// Stands at the end of the line it centres. Source lines are plain ASCII, so this byte gets into a
// text only through a "^" line.
constexpr char centreMark = '\xA0';

std::string trimRight(std::string_view s) {
    // Dropping '\r' lets sources with CR LF line ends through, and a line of nothing but blanks
    // counts as empty.
    size_t end = s.find_last_not_of(" \r");
    return std::string(end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1));
}

bool startsOwnLine(const std::string& line) {
    return line[0] == ' ' || line.rfind("- ", 0) == 0 || line[0] == '^';
}

// Adds one source line to the topic's text as the source form says.
void addLine(SourceTopic& topic, const std::string& line, bool& inParagraph) {
    std::string& text = topic.text;
    if (line.empty()) {
        // One break ends the line and the second shows as a blank line: "abc", "", "def" give
        // "abc", two breaks, "def". Empty lines before any text add nothing.
        if (!text.empty()) text += std::string(2, lineBreak);
        inParagraph = false;
        return;
    }
    // A centred line is a line of its own, so whatever follows it starts a new line.
    const bool afterCentred = !text.empty() && text.back() == centreMark;
    if (inParagraph) {
        text += startsOwnLine(line) || afterCentred ? std::string(1, lineBreak) : std::string(" ");
    }
    if (line[0] == '^') {
        text += line.substr(1);
        text += centreMark;
    } else {
        text += line;
    }
    inParagraph = true;
}

// Removes the breaks that empty lines before the next "@topic" or the end of the source have left.
void finishTopic(SourceTopic& topic) {
    while (!topic.text.empty() && topic.text.back() == lineBreak) topic.text.pop_back();
}

bool parseTopicLine(const std::string& line, int lineNumber, SourceTopic& topic,
                    std::string& error) {
    size_t pos = 7;  // after "@topic "
    // Without a second blank, end is npos and the substr below takes the rest of the line. "@topic
    // 12 Printing" gives 12 and "Printing".
    size_t end = line.find(' ', pos);
    try {
        topic.number = std::stoi(line.substr(pos, end - pos));
    } catch (...) {
        // Zero lies outside the range checked below, so an unreadable or overflowing number is
        // refused there.
        topic.number = 0;
    }
    topic.title = end == std::string::npos ? "" : line.substr(end + 1);
    topic.line = lineNumber;
    if (topic.number < 1 || topic.number > maxIndexTitles) {
        error = "line " + std::to_string(lineNumber) + ": topic numbers go from 1 to 50";
        return false;
    }
    // The same limit as in readIndex, so a compiled title is never cut when the index is read.
    if (topic.title.empty() || int(topic.title.size()) > maxTitleLength) {
        error = "line " + std::to_string(lineNumber) + ": a title has 1 to 39 characters";
        return false;
    }
    return true;
}

}  // namespace

bool parseHelpSource(std::string_view source, std::vector<SourceTopic>& topics,
                     std::string& error) {
    topics.clear();
    bool inParagraph = false;
    int lineNumber = 0;
    for (size_t at = 0; at < source.size();) {
        size_t end = source.find('\n', at);
        if (end == std::string_view::npos) end = source.size();
        std::string line = trimRight(source.substr(at, end - at));
        at = end + 1;
        ++lineNumber;
        // Comes before the comment test, so comments must be ASCII too. Tabs are refused as well.
        for (char c : line) {
            if (uint8_t(c) >= 0x80 || uint8_t(c) < 0x20) {
                error = "line " + std::to_string(lineNumber) + ": only ASCII text is allowed";
                return false;
            }
        }
        // inParagraph stays as it was: a comment inside a paragraph does not break it.
        if (line.rfind("#", 0) == 0) continue;
        if (line.rfind("@topic ", 0) == 0) {
            if (!topics.empty()) finishTopic(topics.back());
            topics.emplace_back();
            if (!parseTopicLine(line, lineNumber, topics.back(), error)) return false;
            inParagraph = false;
            continue;
        }
        if (topics.empty()) {
            if (line.empty()) continue;
            error = "line " + std::to_string(lineNumber) + ": text before the first @topic";
            return false;
        }
        addLine(topics.back(), line, inParagraph);
    }
    if (!topics.empty()) finishTopic(topics.back());
    return true;
}

bool compileHelp(const std::vector<SourceTopic>& topics, std::string& topicFile,
                 std::string& indexFile, std::string& error) {
    topicFile.clear();
    indexFile.clear();
    for (size_t k = 0; k < topics.size(); ++k) {
        const SourceTopic& topic = topics[k];
        // findTopic needs rising numbers, and helpIndex takes a title's place in the list as its
        // topic number.
        if (topic.number != int(k) + 1) {
            error = "line " + std::to_string(topic.line) + ": topic " +
                    std::to_string(topic.number) + " stands where topic " + std::to_string(k + 1) +
                    " belongs";
            return false;
        }
        std::vector<uint8_t> encoded;
        if (!encodeTopic(topic.title, topic.text, encoded, error)) {
            error = "topic " + std::to_string(topic.number) + ": " + error;
            return false;
        }
        // Decoded with the same limit that readTopic will take from the header.
        DecodedTopic back = decodeTopic(encoded.data(), encoded.size(), topic.text.size());
        if (back.title != topic.title || back.text != topic.text) {
            error = "topic " + std::to_string(topic.number) + " does not decode to its source";
            return false;
        }
        // The casts lose nothing: encodeTopic has refused sizes above 65535. The order is the one
        // findTopic reads: number, skip, length.
        const uint16_t header[3] = {uint16_t(topic.number), uint16_t(encoded.size()),
                                    uint16_t(topic.text.size())};
        for (uint16_t v : header) {
            topicFile += char(v & 0xFF);
            topicFile += char(v >> 8);
        }
        topicFile.append(encoded.begin(), encoded.end());
        indexFile += topic.title;
        indexFile += '\0';
    }
    return true;
}

}  // namespace help
