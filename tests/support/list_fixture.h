// The task list without the rest of the program, for the tests of the modules that work on it
// (core, sort, filter): the settings as the program starts them, today 15 June 2026, the start-up
// sort keys and filter criteria, no tasks filtered out; every task is freed after the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/filteredlist.h"
#include "core/settings.h"
#include "core/task.h"
#include "filter/criteria.h"
#include "sort/sort.h"
#include "vocabulary/dates.h"

class ListFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        settings = Settings{};
        runState = RunState{};
        dates::setToday(Date{6, 15, 126});
        filter::resetCriteria();
        filter::releaseFiltered();
        sort::resetSortPriority();
    }
    void TearDown() override {
        filter::releaseFiltered();
        core::releaseAll();
    }
};

// The same, with the messages of the task list (a full list, memory short) kept in `messages`
// instead of shown.
class KeptMessagesFixture : public ListFixture {
  protected:
    void SetUp() override {
        ListFixture::SetUp();
        messages.clear();
        core::setMessageHook([](const char* text) { messages.emplace_back(text); });
    }
    void TearDown() override {
        core::setMessageHook(nullptr);
        ListFixture::TearDown();
    }

    inline static std::vector<std::string> messages;
};
