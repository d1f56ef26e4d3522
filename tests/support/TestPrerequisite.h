#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// What a test needs from the machine: a program or a locale. CI (CI=true) runs after
// scripts/install-dependencies, which installs every one of them, so there a missing one fails
// the test; elsewhere the test is skipped, which the run reports.
inline bool runByCI()
{
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

inline bool haveProgram(const std::string& name)
{
    return std::system(("command -v '" + name + "' >/dev/null 2>&1").c_str()) == 0;
}

#define REQUIRE_PREREQUISITE(available, what)                                                           \
    do {                                                                                                 \
        if (!(available)) {                                                                              \
            if (runByCI())                                                                               \
                FAIL() << (what) << " is missing: scripts/install-dependencies installs it";             \
            GTEST_SKIP() << (what) << " is missing";                                                     \
        }                                                                                                \
    } while (0)
