// The name a test takes from its signal parameter: "sighup", "sigterm", as the other tests of
// the way out name theirs.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

inline std::string signalTestName(const ::testing::TestParamInfo<int>& info) {
    const char* abbreviation = sigabbrev_np(info.param);
    std::string name = "sig";
    for (const char* c = abbreviation ? abbreviation : "unknown"; *c != '\0'; ++c)
        name += char(std::tolower(static_cast<unsigned char>(*c)));
    return name;
}
