// The help encoding, the topic file walk, the index, and the help source compiled as the build
// compiles it.
#include "help/helpfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "help/helpsource.h"
#include "vocabulary/contexts.h"

namespace {

using Bytes = std::vector<uint8_t>;

help::DecodedTopic decode(const Bytes& bytes, size_t limit = 1000) {
    return help::decodeTopic(bytes.data(), bytes.size(), limit);
}

// The stream reads the string's own buffer, whose size is taken here: the string must outlive the
// stream and must not be resized while it is open.
std::FILE* memoryFile(std::string& bytes) {
    return fmemopen(bytes.data(), bytes.size(), "rb");
}

// Builds one topic record: number, encoded size and decoded length as 16-bit values, low byte
// first, then the encoded bytes. record(1, {'o', 'n', 'e', 0xA1}, 3) starts 01 00 04 00 03 00; the
// size counts the end byte, the length does not.
std::string record(int number, const Bytes& encoded, int length) {
    std::string out;
    for (int v : {number, int(encoded.size()), length}) {
        out += char(v & 0xFF);
        out += char(v >> 8);
    }
    out.append(encoded.begin(), encoded.end());
    return out;
}

// The low half of a code can be a count: 0x93 gives three line breaks and 0xC5 five blanks. Some
// codes have a fixed text instead: 0xA3 gives "task" and 0x81 a stop with two blanks.
TEST(HelpEncoding, DecodesTheShortForms) {
    struct Case {
        Bytes bytes;
        std::string text;
    } cases[] = {
        {{0x54, 0x68, 0x65, 0x20, 0xA3, 0x20, 0x6C, 0x69, 0x73, 0x74, 0x81, 0xA1},
         "The task list.  "},
        {{'a', 0x93, 'b', 0xA1}, "a\r\r\rb"},
        {{'a', 0xC5, 'b', 0xA1}, "a     b"},
        {{'a', 0x09, 'b', 0xA1}, "a   b"},
        {{'x', 0xA0, 0xA1, 'y'}, "x\xA0"},  // the end byte ends the text; 0xA0 stays itself
        {{0x8F, 0x90, 0xC0, 0xA1}, ".  "},  // every stop byte, zero breaks, zero blanks
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes).text, c.text);
}

TEST(HelpEncoding, TakesTheTitleUpToTheNextHighByteAndDropsThatByte) {
    help::DecodedTopic topic = decode({'A', 0xA2, 'K', 'e', 'y', 's', 0x93, 'B', 0xA1});
    EXPECT_EQ(topic.title, "Keys");
    EXPECT_EQ(topic.text, "AB");  // 0x93 only ended the title
}

TEST(HelpEncoding, NeverDecodesPastTheLengthOfTheHeader) {
    EXPECT_EQ(decode({0xCF, 0xCF, 0xA3, 0xA1}, 20).text.size(), 20u);
    EXPECT_EQ(decode({0xA2, 'T', 'i'}).title, "Ti");  // a title cut off by the end of the data
}

// The text mixes what has a short form with a 0xA0 that must pass unchanged. The result is shorter
// than the text even though it also carries the title and the end byte.
TEST(HelpEncoding, EncodesInShortFormsAndDecodesBack) {
    const std::string text = "Press F1.  The task list\r\r\xA0   indented      far  apart.";
    Bytes out;
    std::string error;
    ASSERT_TRUE(help::encodeTopic("Keys", text, out, error)) << error;
    EXPECT_LT(out.size(), text.size());
    help::DecodedTopic back = decode(out);
    EXPECT_EQ(back.title, "Keys");
    EXPECT_EQ(back.text, text);
    EXPECT_EQ(out.back(), help::HELP_END);
}

TEST(HelpEncoding, RefusesBytesThatWouldReadAsCodes) {
    Bytes out;
    std::string error;
    // The length 3 is given because a string built from the bare literal would end at the zero
    // byte and hold just "a", which has nothing to refuse.
    for (const std::string& text : {std::string("caf\x82"), std::string("\x09"), std::string("a\0b", 3), std::string("\xC4\xC4")}) {
        EXPECT_FALSE(help::encodeTopic("T", text, out, error)) << text;
    }
    EXPECT_FALSE(help::encodeTopic("Caf\x82", "x", out, error));
}

TEST(HelpTopicFile, FindsATopicAndStopsWhereTheWalkMustStop) {
    // The two records numbered 3 differ in their text, which shows that the first is the one
    // found; the record numbered 7 is there to be out of reach behind the repeat.
    std::string file = record(1, {'o', 'n', 'e', 0xA1}, 3) + record(3, {'t', 0xA1}, 1) +
                       record(3, {'u', 0xA1}, 1) + record(7, {'s', 0xA1}, 1);
    std::FILE* f = memoryFile(file);
    help::TopicHeader header;
    help::DecodedTopic topic;
    ASSERT_TRUE(help::findTopic(f, 3, header));
    ASSERT_TRUE(help::readTopic(f, header, topic));
    EXPECT_EQ(topic.text, "t");
    EXPECT_TRUE(help::findTopic(f, 1, header));
    EXPECT_FALSE(help::findTopic(f, 2, header));   // passed by a higher number
    EXPECT_FALSE(help::findTopic(f, 7, header));   // a repeated number ends the walk
    EXPECT_FALSE(help::findTopic(f, 99, header));  // end of the file
    std::fclose(f);
}

TEST(HelpTopicFile, ATextCutShortByTheEndOfTheFileIsNotRead) {
    std::string file = record(1, {'o', 'n', 'e', 0xA1}, 3);
    // Takes away the e and the end byte, leaving two of the four bytes the header promises. The
    // header is whole, so the topic is still found and the failure comes from reading it.
    file.resize(file.size() - 2);
    std::FILE* f = memoryFile(file);
    help::TopicHeader header;
    help::DecodedTopic topic;
    ASSERT_TRUE(help::findTopic(f, 1, header));
    EXPECT_FALSE(help::readTopic(f, header, topic));
    std::fclose(f);
}

TEST(HelpIndex, ReadsAtMostFiftyTitlesOfThirtyNineCharacters) {
    // Index titles end in a zero byte. It is added as a string of one character or as a char,
    // since appending the literal "\0" would add nothing.
    std::string file = "First" + std::string(1, '\0') + std::string(45, 'x') + '\0';
    for (int i = 0; i < 60; ++i) file += "t" + std::string(1, '\0');
    std::FILE* f = memoryFile(file);
    auto titles = help::readIndex(f);
    std::fclose(f);
    ASSERT_EQ(titles.size(), 50u);
    EXPECT_EQ(titles[0], "First");
    EXPECT_EQ(titles[1], std::string(39, 'x'));
}

TEST(HelpSource, JoinsParagraphsAndKeepsLinesThatStandAlone) {
    std::vector<help::SourceTopic> topics;
    std::string error;
    ASSERT_TRUE(help::parseHelpSource("# comment\n@topic 1 Keys\n^Centred\nOne\ntwo.\n\n"
                                      "- item\n  indented\n\n\n",
                                      topics, error))
        << error;
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0].title, "Keys");
    // A line starting with ^ ends in 0xA0, lines of one paragraph are joined with a blank, and an
    // empty line gives a second break. The item and the indented line keep their own lines, and
    // the empty lines at the end leave nothing.
    EXPECT_EQ(topics[0].text, "Centred\xA0\rOne two.\r\r- item\r  indented");
}

TEST(HelpSource, RefusesWhatTheFilesCannotHold) {
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"@topic 1 Caf\xC3\xA9\nx\n", "line 1: only ASCII"},
        {"text first\n", "line 1: text before"},
        {"@topic 51 Far\n", "line 1: topic numbers"},
        {"@topic 1 0123456789012345678901234567890123456789\n", "line 1: a title"},
        {"@topic 1 A\n@topic 3 C\n", "line 2: topic 3 stands where topic 2"},
    };
    for (const Case& c : cases) {
        std::vector<help::SourceTopic> topics;
        std::string topicFile, indexFile, error;
        // A case may be refused by the parser or by the compiler, which runs only when parsing
        // succeeded, so the message comes from the first step that failed. Two cases sit one past
        // what an index holds: topic 51 against 50 titles, a title of 40 characters against 39.
        bool ok = help::parseHelpSource(c.source, topics, error) &&
                  help::compileHelp(topics, topicFile, indexFile, error);
        EXPECT_FALSE(ok) << c.source;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

// The shipped help texts compile, and every topic read back through the file walk equals its
// source.
TEST(HelpSource, EveryShippedTopicReadsBackAsItsSource) {
    std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/helpsrc/qln.txt", std::ios::binary);
    std::stringstream source;
    source << in.rdbuf();
    std::vector<help::SourceTopic> topics;
    std::string topicFile, indexFile, error;
    ASSERT_TRUE(help::parseHelpSource(source.str(), topics, error)) << error;
    ASSERT_TRUE(help::compileHelp(topics, topicFile, indexFile, error)) << error;
    ASSERT_FALSE(topics.empty());
    EXPECT_LT(topicFile.size(), source.str().size());

    std::FILE* f = memoryFile(topicFile);
    for (const help::SourceTopic& topic : topics) {
        help::TopicHeader header;
        help::DecodedTopic back;
        ASSERT_TRUE(help::findTopic(f, topic.number, header)) << topic.number;
        ASSERT_TRUE(help::readTopic(f, header, back));
        EXPECT_EQ(back.title, topic.title);
        EXPECT_EQ(back.text, topic.text) << "topic " << topic.number;
    }
    std::fclose(f);
    std::FILE* index = memoryFile(indexFile);
    auto titles = help::readIndex(index);
    std::fclose(index);
    ASSERT_EQ(titles.size(), topics.size());
    for (size_t k = 0; k < topics.size(); ++k) EXPECT_EQ(titles[k], topics[k].title);
}

}  // namespace

namespace {

// Every context the program pushes has its topic in the shipped help, so F1 never falls back on
// the index for a screen of the program's own.
TEST(HelpSource, EveryHelpContextHasATopic) {
    std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/helpsrc/qln.txt", std::ios::binary);
    std::stringstream source;
    source << in.rdbuf();
    std::vector<help::SourceTopic> topics;
    std::string error;
    ASSERT_TRUE(help::parseHelpSource(source.str(), topics, error)) << error;
    // The table ends at a row whose `what` is null. The check goes one way: a topic that no
    // context uses is no failure.
    for (const help::HelpContextRow* row = help::helpContexts; row->what != nullptr; ++row) {
        bool found = false;
        for (const help::SourceTopic& topic : topics) found = found || topic.number == row->context;
        EXPECT_TRUE(found) << "no help topic for " << row->what << " (" << row->context << ")";
    }
}

}  // namespace
