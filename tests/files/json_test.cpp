// The JSON reader: values of every kind, escapes to UTF-8, members in order, and the faults a
// damaged or hostile file holds, each named by line and column.
#include "files/json.h"

#include <gtest/gtest.h>

namespace {

TEST(Json, ReadsEveryKindOfValueKeepingTheMembersInOrder) {
    files::JsonValue v;
    std::string error;
    ASSERT_TRUE(files::parseJson(R"( {"b": [1, -2.5e1, true, false, null], "a": "x\u00e9\ud83d\ude00\n"} )", v, error))
        << error;
    ASSERT_EQ(v.kind, files::JsonValue::object);
    ASSERT_EQ(v.members.size(), 2u);
    EXPECT_EQ(v.members[0].first, "b");
    const files::JsonValue* b = v.find("b");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->items.size(), 5u);
    EXPECT_EQ(b->items[1].value, -25.0);
    EXPECT_TRUE(b->items[2].flag);
    EXPECT_EQ(b->items[4].kind, files::JsonValue::null);
    EXPECT_EQ(v.find("a")->text, "x\xC3\xA9\xF0\x9F\x98\x80\n");
    EXPECT_EQ(v.find("c"), nullptr);
}

TEST(Json, RefusesDamagedTextNamingWhere) {
    struct Case {
        std::string text;
        const char* where;
    } cases[] = {
        {"", "line 1, column 1"},
        {"[1,]", "line 1, column 4"},
        {"{\"a\" 1}", "line 1, column 6"},
        {"[1]\n x", "line 2, column 2"},
        {"\"\\ud800\"", "line 1"},
        {"\"a\nb\"", "a control character"},
        {"01x", "line 1"},
        {"[" + std::string(100, '['), "nested too deeply"},
        {"tru", "unknown word"},
    };
    for (const Case& c : cases) {
        files::JsonValue v;
        std::string error;
        EXPECT_FALSE(files::parseJson(c.text, v, error)) << c.text;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.text << ": " << error;
    }
}

TEST(Json, QuotesControlCharactersAndKeepsUtf8) {
    EXPECT_EQ(files::jsonQuote("a\"b\\c\x01\t\xC3\xA9"), "\"a\\\"b\\\\c\\u0001\\t\xC3\xA9\"");
    files::JsonValue v;
    std::string error;
    // Reading the quoted text back must give the same bytes, so both directions have to agree on
    // the escapes.
    ASSERT_TRUE(files::parseJson(files::jsonQuote("a\"b\\c\x01\t\xC3\xA9"), v, error));
    EXPECT_EQ(v.text, "a\"b\\c\x01\t\xC3\xA9");
}

}  // namespace
