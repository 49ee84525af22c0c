// The task list when memory runs out. The program asks for memory only with nothrow new, so this
// test program replaces the allocation functions and can make those requests fail on purpose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/task.h"
#include "support/list_fixture.h"

namespace {

// Nothrow allocations that still succeed; -1 lets every one succeed.
int nothrowLeft = -1;

// malloc may return null for a size of zero, which would look like exhausted memory, so at least
// one byte is asked for.
void* allocate(std::size_t size) {
    return std::malloc(size ? size : 1);
}

// Counts down to 0 and then keeps failing until a test resets the counter. With 2, two requests
// succeed and the third and later ones return null.
void* allocateNothrow(std::size_t size) {
    if (nothrowLeft == 0) return nullptr;
    if (nothrowLeft > 0) --nothrowLeft;
    return allocate(size);
}

}  // namespace

// Ignores the counter, so strings, vectors and the test framework go on working while nothrow
// requests fail.
void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocateNothrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocateNothrow(size);
}
// Memory from every form of new above comes from malloc, so every form of delete must hand it to
// free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

class OutOfMemoryTest : public KeptMessagesFixture {
  protected:
    // initTask is given the tail each time because appendTask has just put the new task there.
    void SetUp() override {
        KeptMessagesFixture::SetUp();
        ASSERT_TRUE(core::appendTask());
        core::initTask(taskList.tail);
        ASSERT_TRUE(core::appendTask());
        core::initTask(taskList.tail);
        first = taskList.head;
        second = taskList.tail;
    }
    // The counter is reset before the base class cleans up, also when a failed ASSERT left the
    // test early.
    void TearDown() override {
        nothrowLeft = -1;
        KeptMessagesFixture::TearDown();
    }
    // Follows the links both ways, so an insertion that failed halfway would show.
    void expectListUnchanged() {
        EXPECT_EQ(taskList.count, 2);
        EXPECT_EQ(taskList.head, first);
        EXPECT_EQ(taskList.tail, second);
        EXPECT_EQ(first->next, second);
        EXPECT_EQ(second->prev, first);
        EXPECT_EQ(second->next, nullptr);
    }
    Task* first = nullptr;
    Task* second = nullptr;
};

TEST_F(OutOfMemoryTest, AppendSaysSoAndLeavesTheList) {
    nothrowLeft = 0;
    EXPECT_FALSE(core::appendTask());
    nothrowLeft = -1;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Out of memory.  Need to delete at least one task.");
    expectListUnchanged();
}

// Unlike appendTask, the inserts only return 0 and leave no message, also when given no task.
TEST_F(OutOfMemoryTest, InsertsFailQuietlyAndLeaveTheList) {
    nothrowLeft = 0;
    EXPECT_EQ(core::insertBefore(second), 0);
    EXPECT_EQ(core::insertAfter(first), 0);
    EXPECT_EQ(core::insertBefore(nullptr), 0);
    EXPECT_EQ(core::insertAfter(nullptr), 0);
    nothrowLeft = -1;
    EXPECT_TRUE(messages.empty());
    expectListUnchanged();
}

TEST_F(OutOfMemoryTest, ATextThatCannotBeCopiedEndsTheProgram) {
    // EXPECT_EXIT runs the block in a child process, so neither the counter set there nor the exit
    // reaches this one. The empty pattern accepts whatever is printed.
    EXPECT_EXIT(
        {
            nothrowLeft = 0;
            core::setDescription(first, "a longer description");
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(
        {
            nothrowLeft = 0;
            core::setAssignedTo(first, "Anna");
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_STREQ(first->description, " ");
}

}  // namespace
