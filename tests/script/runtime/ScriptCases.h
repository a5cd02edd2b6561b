// A started host for tables of script expressions: J(...) gives "<count>:<values joined
// by |>", B(s) the bytes of s joined by commas, and ExpectCases checks each expression's
// text (HostTest::Eval) against the expected one.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "HostFixture.h"

namespace hosttest {

struct Case {
    const char* expr;
    const char* expected;
};

class ScriptCaseTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        StartHost();
        ASSERT_EQ(Run(R"(
            function J(...)
                local t = {}
                for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end
                return select('#', ...) .. ':' .. table.concat(t, '|')
            end
            function B(s)
                local t = {}
                for i = 1, #s do t[i] = string.byte(s, i) end
                return table.concat(t, ',')
            end
        )"),
                  "");
    }

    void ExpectCases(std::initializer_list<Case> cases) {
        for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
    }
};

}  // namespace hosttest
