#pragma once

#include <string>

// Path of a file in tests/fixtures.
inline std::string FixturePath(const std::string& name)
{
    return std::string(CARDCAL_FIXTURES) + "/" + name;
}
