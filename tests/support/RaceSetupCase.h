#pragma once

#include "game/RaceSetup.h"

#include <gtest/gtest.h>

#include <string>

// One race a parameterised race test drives: its name in the test's list, the
// track and the setup it races.
struct SetupCase {
    const char* name;
    int track;
    RaceSetup setup;
};

// The case's own name, for INSTANTIATE_TEST_SUITE_P.
inline std::string caseName(const ::testing::TestParamInfo<SetupCase>& info)
{
    return info.param.name;
}
