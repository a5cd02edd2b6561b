#include "host/PathCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::PathCheck;
using namespace std::string_literals;

TEST(PathCheckTest, RefusesNamesThatCouldLeaveTheirFolder) {
    struct Case {
        std::string name;
        bool safe;
    };
    const Case cases[] = {
        {"ScenesList/3/index", true}, {"a", true},          {"a/b.c/d", true},     {"..a/b..", true},
        {"a/.../b", true},            {"", false},          {"/etc/passwd", false}, {"..", false},
        {"../x", false},              {"a/../b", false},    {"a/..", false},        {"a\\b", false},
        {"..\\x", false},             {"a\0b"s, false},     {"a/\0"s, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathCheck::IsSafeRelative(c.name), c.safe) << c.name;
        std::string out = "unchanged";
        EXPECT_EQ(PathCheck::Join("/base", c.name, out), c.safe) << c.name;
        EXPECT_EQ(out, c.safe ? "/base/" + c.name : "unchanged") << c.name;
    }
    std::string out;
    EXPECT_TRUE(PathCheck::Join("/base/", "x", out));
    EXPECT_EQ(out, "/base/x");
}

}  // namespace
