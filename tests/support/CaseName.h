#pragma once
// How tables of cases show in test names, in ctest's list and in failure messages. A case struct
// derives from NamedCase, whose name comes first in each row ({"Name", ...}); CaseName() is the
// fourth argument of INSTANTIATE_TEST_SUITE_P. QString values print as their text.
#include <QString>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

struct NamedCase {
    std::string name;
};

// Found through the base class, so every case struct prints as its name instead of raw bytes.
inline std::ostream &operator<<(std::ostream &out, const NamedCase &c)
{
    return out << c.name;
}

// GoogleTest accepts only [A-Za-z0-9_] in a parameter's name; anything else becomes '_'.
inline std::string TestNameOf(const std::string &text)
{
    std::string name;
    for (const char c : text)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case> &info) const
    {
        return TestNameOf(info.param.name);
    }
};
