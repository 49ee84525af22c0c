// The 57-byte record image of a task, against a record written out by hand byte by byte.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "core/task.h"

namespace {

using Record = std::array<uint8_t, taskRecordSize>;

// clang-format off
// offset: bytes                                    field
const Record fixture = {
    /*  0 */ 0xAE,                                  // flags: B, master, critical path 5, marked
    /*  1 */ 0x01,                                  // state: done
    /*  2 */ 0x03,                                  // level
    /*  3 */ 0x5A,                                  // reserved
    /*  4 */ 0x03, 0x00, 0x05, 0x00, 0x5F, 0x00,    // start 3-5-1995
    /* 10 */ 0x0C, 0x00, 0x19, 0x00, 0x5F, 0x00,    // created 12-25-1995
    /* 16 */ 0x01, 0x00, 0x05, 0x00, 0x7F, 0x00,    // due 1-5-2027 (year 127)
    /* 22 */ 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,    // done date: none
    /* 28 */ 0x00, 0x00, 0xD0, 0x40,                // allow 6.5
    /* 32 */ 0x00, 0x00, 0x80, 0x3E,                // completed 0.25
    /* 36 */ 0xC8,                                  // numbered priority 200
    /* 37 */ 0x00, 0x00, 0x00, 0x00,                // master
    /* 41 */ 0x00, 0x00, 0x00, 0x00,                // description
    /* 45 */ 0x00, 0x00, 0x00, 0x00,                // assigned to
    /* 49 */ 0x00, 0x00, 0x00, 0x00,                // next
    /* 53 */ 0x00, 0x00, 0x00, 0x00,                // prev
};
// clang-format on

void expectFixtureFields(const Task& task) {
    EXPECT_EQ(task.abc(), 2);
    EXPECT_TRUE(task.hasSubtasks());
    EXPECT_EQ(task.critPath(), 5);
    EXPECT_TRUE(task.marked());
    EXPECT_TRUE(task.done());
    EXPECT_EQ(task.level, 3);
    EXPECT_EQ(task.reserved, 0x5A);
    EXPECT_EQ(task.start, (Date{3, 5, 95}));
    EXPECT_EQ(task.created, (Date{12, 25, 95}));
    EXPECT_EQ(task.due, (Date{1, 5, 127}));
    EXPECT_TRUE(task.doneDate.empty());
    EXPECT_EQ(task.allow, 6.5f);
    EXPECT_EQ(task.completed, 0.25f);
    EXPECT_EQ(task.number, 200);
    EXPECT_EQ(task.master, nullptr);
    EXPECT_EQ(task.description, nullptr);
    EXPECT_EQ(task.assignedTo, nullptr);
    EXPECT_EQ(task.next, nullptr);
    EXPECT_EQ(task.prev, nullptr);
}

TEST(TaskRecord, PacksFieldByFieldWithoutLinks) {
    Task master;
    char description[] = "Plan";
    char assigned[] = "Anna";
    Task task;
    task.setAbc(2);
    task.setHasSubtasks(true);
    task.setCritPath(5);
    task.setMarked(true);
    task.setDone(true);
    task.level = 3;
    task.reserved = 0x5A;
    task.start = Date{3, 5, 95};
    task.created = Date{12, 25, 95};
    task.due = Date{1, 5, 127};
    task.allow = 6.5f;
    task.completed = 0.25f;
    task.number = 200;
    // Links of this run must not reach the file.
    task.master = &master;
    task.description = description;
    task.assignedTo = assigned;
    task.next = &master;
    task.prev = &master;

    Record out;
    out.fill(0xEE);
    packTask(task, out.data());
    for (size_t i = 0; i < taskRecordSize; ++i)
        EXPECT_EQ(out[i], fixture[i]) << "offset " << i;
}

TEST(TaskRecord, UnpacksAndIgnoresWhatThePointerFieldsHold) {
    Task plain;
    unpackTask(fixture.data(), plain);
    expectFixtureFields(plain);

    // A writer leaves its own memory addresses there; they mean nothing to a reader.
    Record old = fixture;
    for (size_t i = 37; i < taskRecordSize; ++i)
        old[i] = uint8_t(0x91 + i);
    Task fromOld;
    fromOld.next = &plain;
    fromOld.master = &plain;
    unpackTask(old.data(), fromOld);
    expectFixtureFields(fromOld);
}

TEST(TaskRecord, RoundTripKeepsEveryByte) {
    Record varied = fixture;
    varied[0] = 0x7B;   // C, no master mark, critical path 15, not marked
    varied[1] = 0xFE;   // unused state bits kept
    varied[28] = 0xCD;  // allow: a float with every byte in use
    varied[29] = 0xCC;
    varied[30] = 0xEC;
    varied[31] = 0xC0;
    Task task;
    unpackTask(varied.data(), task);
    EXPECT_FALSE(task.done());
    EXPECT_EQ(task.abc(), 3);
    EXPECT_EQ(task.critPath(), 15);
    EXPECT_FLOAT_EQ(task.allow, -7.4f);
    Record again;
    packTask(task, again.data());
    EXPECT_EQ(again, varied);
}

TEST(TaskRecord, TwoDigitStoredYearsReadAsThisCentury) {
    Record old = fixture;
    old[20] = 5;   // due 1-5-05
    old[26] = 12;  // done 6-30-2012
    old[22] = 6;
    old[24] = 30;
    Task task;
    unpackTask(old.data(), task);
    EXPECT_EQ(task.due, (Date{1, 5, 105}));
    EXPECT_EQ(task.doneDate, (Date{6, 30, 112}));
    EXPECT_EQ(task.start, (Date{3, 5, 95}));
}

}  // namespace
