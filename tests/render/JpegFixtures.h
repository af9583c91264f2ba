// SPDX-License-Identifier: MIT
// Where the committed JPEG fixtures are (tests/fixtures/jpeg), wherever the
// test runs from.
#pragma once

#include <string>

inline std::string jpegFixture(const char* name)
{
    return std::string(OSTRAVELLE_TEST_FIXTURES) + "/jpeg/" + name;
}
