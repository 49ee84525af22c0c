// The calendar's own writer of to-dos gives the bytes libical gives for the same to-dos: texts
// with every character that is escaped or dropped, lines long enough to fold at each kind of
// place and inside UTF-8, and every property a to-do may have.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "files/icalendar.h"

namespace {

// With a stamp the writer does not take as it is (a floating time), libical writes the to-dos;
// the two texts then differ in their stamps alone.
std::string throughLibical(const files::Todo& todo) {
    std::string text = files::calendarText({todo}, "20261220T101500");
    const std::string floating = "DTSTAMP:20261220T101500\r\n";
    const size_t at = text.find(floating);
    EXPECT_NE(at, std::string::npos) << text;
    return at == std::string::npos
               ? text
               : text.replace(at, floating.size(), "DTSTAMP:20261220T101500Z\r\n");
}

TEST(IcsWriter, WritesTheBytesLibicalWrites) {
    std::mt19937 random(7);
    const std::string pieces[] = {
        "a",  "Z",  " ",  ";",  ":",  ",",        "\\",           "\n",
        "\r", "\b", "\f", "\t", "x7", "\xC3\xA9", "\xE2\x98\xBA", "\xF0\x9F\x98\x80"};
    auto text = [&](int most) {
        std::string t;
        for (int n = int(random() % unsigned(most + 1)); n > 0; --n)
            t += pieces[random() % 16];
        return t;
    };
    const Date days[] = {Date{}, Date{3, 10, 127}, Date{12, 31, 179}, Date{1, 1, 80},
                         Date{2, 29, 128}};
    auto day = [&] { return days[random() % 5]; };
    for (int i = 0; i < 3000; ++i) {
        files::Todo t;
        t.uid = text(30);
        t.summary = text(i % 10 == 0 ? 400 : 120);
        t.contact = i % 3 ? text(90) : "";
        t.parentUid = i % 2 ? text(60) : "";
        t.start = day();
        t.due = day();
        t.created = day();
        t.doneDate = day();
        t.done = i % 4 == 0;
        t.abc = i % 4;
        t.allow = i % 7 ? float(random() % 1000) / 8 : 0;
        t.completed = i % 5 ? float(random() % 1000) / 16 : 0;
        t.number = i % 256;
        t.critPath = i % 16;
        t.hasOrder = i % 5 == 0;
        t.order = i * 1000003LL;
        ASSERT_EQ(files::calendarText({t}, "20261220T101500Z"), throughLibical(t)) << "to-do " << i;
    }
}

}  // namespace
