// A started host for tables of script expressions: J(...) gives "<count>:<values joined
// by |>" and B(s) the bytes of s joined by commas, for tables of cases (HostTest::ExpectCases).
#pragma once

#include <gtest/gtest.h>

#include "HostFixture.h"

namespace hosttest {

class ScriptCaseTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        StartHost();
        ASSERT_EQ(Run(testsupport::kJoinFunction), "");
        ASSERT_EQ(Run(R"(
            function B(s)
                local t = {}
                for i = 1, #s do t[i] = string.byte(s, i) end
                return table.concat(t, ',')
            end
        )"),
                  "");
    }
};

}  // namespace hosttest
