// Task files written out by hand from the byte layout, field by field, for the tests of the
// reader, the writer and the commands.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace fixture {

using Bytes = std::string;

inline Bytes u8(unsigned v) {
    return Bytes(1, char(v));
}
inline Bytes u16(unsigned v) {
    return Bytes{char(v & 0xFF), char((v >> 8) & 0xFF)};
}
inline Bytes s16s(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values)
        out += u16(unsigned(v) & 0xFFFF);
    return out;
}
inline Bytes zeros(size_t n) {
    return Bytes(n, '\0');
}
// A text as stored: its length plus one, the text, its zero.
inline Bytes text(const std::string& t) {
    return u16(unsigned(t.size() + 1)) + t + u8(0);
}
// A heading cell of 13 bytes: the text, then zeros.
inline Bytes heading(const std::string& t) {
    return t + zeros(13 - t.size());
}

inline Bytes header() {
    return Bytes("QLN1.0") + u8(0);
}
inline Bytes defaultPage() {
    return Bytes{66, 5, 3, 4, 3, 10, 80, 1, 1};
}

struct Record {
    unsigned flags = 0x01;  // priority A
    unsigned level = 1;
    bool next = false;  // a list task follows
    std::string description = " ";
    std::string assigned = " ";
    unsigned createdYear = 126;  // 2026
};

// A record: flags, state, level, reserved, four dates (created 12-20 of createdYear), allow
// 1.5, completed 0.5, number 7, five links of which only next may be non-zero, two texts.
inline Bytes record(const Record& r) {
    Bytes out = u8(r.flags) + u8(0) + u8(r.level) + u8(0);
    out += zeros(6);                                // start
    out += u16(12) + u16(20) + u16(r.createdYear);  // created
    out += zeros(6) + zeros(6);                     // due, done date
    out += Bytes{0x00, 0x00, char(0xC0), 0x3F};     // allow 1.5
    out += Bytes{0x00, 0x00, 0x00, 0x3F};           // completed 0.5
    out += u8(7);                                   // number
    out += zeros(12);                               // master, description, assigned to
    out += r.next ? Bytes{1, 0, 0, 0} : zeros(4);   // next
    out += zeros(4);                                // prev
    return out + text(r.description) + text(r.assigned);
}

// Fields 7 to 14 of the default text layout in text mode.
inline Bytes textModeTail() {
    Bytes out = u16(0);  // diagram not shown
    for (const char* h : {"ABC", "Has sub?", "Start", "Due", "Allow", "Completed", "Remaining",
                          "Priority", "Description", "Assigned to", "Created", "Last", "Crit. Path",
                          "Diagram", "Done", "Done?"})
        out += heading(h);
    out += s16s({0, 2, 4, 13, 19, 23, 27, 32, 35, 59, 73, 80, 90, 90, 90, 90});   // text starts
    out += s16s({0, 2, 11, 17, 20, 22, 50, 80, 85, 85, 85, 85, 85, 90, 90, 90});  // diagram
    out += s16s({0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 15, 1, 13, 11});          // text slots
    out += s16s({0, 1, 2, 3, 8, 9, 4, 5, 10, 11, 12, 13, 14, 15, 6, 7});          // diagram
    return out + u8(0x01) + u8(10);  // year flags, display level
}

// The same layouts saved while the diagram was shown: the diagram layout is the active one.
inline Bytes diagramModeTail() {
    Bytes out = u16(1);
    for (const char* h :
         {"ABC", "Start", "Due", "Allow", "Priority", "Description", "Diagram", "Last", "Completed",
          "Remaining", "Assigned to", "Created", "Crit. Path", "Done", "Done?", "Has sub?"})
        out += heading(h);
    out += s16s({0, 2, 11, 17, 20, 22, 50, 80, 85, 85, 85, 85, 85, 90, 90, 90});
    out += s16s({0, 2, 4, 13, 19, 23, 27, 32, 35, 59, 73, 80, 90, 90, 90, 90});
    out += s16s({0, 1, 2, 3, 8, 9, 4, 5, 10, 11, 12, 13, 14, 15, 6, 7});
    out += s16s({0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 15, 1, 13, 11});
    return out + u8(0x01) + u8(10);
}

inline Bytes file(unsigned count, unsigned current, unsigned top, const Bytes& records,
                  const Bytes& tail = textModeTail()) {
    return header() + u16(count) + u16(current) + u16(top) + defaultPage() + records + tail;
}

// One new task described "Plan", in text mode.
inline Bytes oneTask() {
    Record r;
    r.description = "Plan";
    return file(1, 1, 1, record(r));
}

}  // namespace fixture
