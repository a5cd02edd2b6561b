/*
 * Checks the table of Lua callbacks keyed by a pair of command numbers, and the events raised for
 * status numbers. The fixture exposes registration and removal to scripts as T.Set and T.Remove,
 * while the tests invoke the callbacks from C++ and read back what the Lua functions stored. The
 * callbacks refer to functions in the Lua state, so they are created after the host starts and
 * dropped before it closes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostFixture.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/qv_callback2.h"
#include "ui/OrlUI2DParent.h"

namespace hosttest {
namespace {

using quillon::LuaRgsHelper;
using quillon::qv_callback2;

// Scripts register through T.Set(cmdType, cmd, fn, name) and T.Remove(cmdType, cmd, name).
class qv_callback2Test : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        StartHost();
        callbacks = std::make_unique<qv_callback2>();
        LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("T");
        LuaRgsHelper::FunctionX("Set", [this](lua_State*) {
            // The function is passed by its stack position, 3, because it cannot be converted to a
            // C++ value as the other arguments are.
            callbacks->SetOnCallBack(LuaRgsHelper::Get<int32_t>(1), LuaRgsHelper::Get<int32_t>(2), 3,
                                     LuaRgsHelper::Get<std::string>(4));
            return 0;
        });
        LuaRgsHelper::FunctionX("Remove", [this](lua_State*) {
            callbacks->RemoveCallBack(LuaRgsHelper::Get<int32_t>(1), LuaRgsHelper::Get<int32_t>(2), 0,
                                      LuaRgsHelper::Get<std::string>(3));
            return 0;
        });
    }

    void TearDown() override {
        // Goes before the host, because letting go of the registered functions needs a Lua state
        // that is still open.
        callbacks.reset();
        HostTest::TearDown();
    }

    std::unique_ptr<qv_callback2> callbacks;
};

TEST_F(qv_callback2Test, PairsAreKeyedAndCalledWithTheirArguments) {
    // The first number fills the upper 16 bits and the second the lower: 2 * 65536 + 5 = 131077.
    EXPECT_EQ(qv_callback2::MakeEventName(2, 5), 131077);
    EXPECT_EQ(qv_callback2::MakeEventName(-1, 0), static_cast<int>(0xFFFF0000u)) << "no signed overflow";
    ASSERT_EQ(Run(R"(T.Set(2, 5, function(t, c, p, d) got = table.concat({t, c, p, tostring(d)}, ',') end, 'a'))"), "");
    // The zero byte in the middle shows that the length travels with the data; treated as a C
    // string it would end after hi.
    const std::vector<uint8_t> data = {'h', 'i', 0, '!'};
    callbacks->InvokeCallBack(2, 5, 9, data);
    // The comparison is made inside Lua, so the zero byte does not have to survive the trip back
    // through Eval.
    EXPECT_EQ(Eval("got == '2,5,9,hi\\0!'"), "true") << "the bytes pass whole";
    callbacks->InvokeCallBack(2, 5, 1, {});
    EXPECT_EQ(Eval("got"), "2,5,1,nil") << "no bytes pass nil";
    callbacks->InvokeCallBack(2, 6, 1, data);  // nothing registered
    EXPECT_EQ(Eval("got"), "2,5,1,nil");
}

TEST_F(qv_callback2Test, RegistrationKeepsOneEntryPerPairUnderItsName) {
    // The second call uses the same name and replaces the first function. The third uses another
    // name and is ignored, so one entry remains and calls second.
    ASSERT_EQ(Run(R"(
        T.Set(1, 1, function() which = 'first' end, 'owner')
        T.Set(1, 1, function() which = 'second' end, 'owner')
        T.Set(1, 1, function() which = 'intruder' end, 'other')
    )"),
              "");
    ASSERT_EQ(callbacks->callBackMapLua.size(), 1u);
    callbacks->InvokeCallBack(1, 1, 0, {});
    EXPECT_EQ(Eval("which"), "second");

    ASSERT_EQ(Run("T.Remove(1, 1, 'other')"), "");
    EXPECT_EQ(callbacks->callBackMapLua.size(), 1u) << "another name leaves the entry";
    ASSERT_EQ(Run("T.Remove(1, 1, 'owner')"), "");
    EXPECT_TRUE(callbacks->callBackMapLua.empty());

    // pcall returns false and then the message, and select(2, ...) keeps only the message. A
    // refused registration must leave the map empty, as checked below.
    EXPECT_EQ(Eval("select(2, pcall(T.Set, 1, 2, 5, 'n'))"), "qv_callback : bad callback function type");
    EXPECT_EQ(Eval("select(2, pcall(T.Set, 1, 2, print, ''))"), "qv_callback : bad callback function name");
    EXPECT_TRUE(callbacks->callBackMapLua.empty());
}

TEST_F(qv_callback2Test, ClearingReleasesTheFunctions) {
    // The table has weak values and f is local to the chunk, so once the chunk ends only the
    // registration keeps the function alive.
    ASSERT_EQ(Run(R"(
        weak = setmetatable({}, { __mode = 'v' })
        local f = function() end
        weak[1] = f
        T.Set(3, 3, f, 'held')
    )"),
              "");
    // Collecting before Dispose proves that the registration holds the function; without this step
    // the final check could pass for the wrong reason.
    ASSERT_EQ(Run("collectgarbage('collect')"), "");
    EXPECT_EQ(Eval("weak[1] ~= nil"), "true");
    callbacks->Dispose();
    ASSERT_EQ(Run("collectgarbage('collect')"), "");
    EXPECT_EQ(Eval("weak[1] == nil"), "true");
}

TEST_F(qv_callback2Test, StatusNumbersRaiseTheirNamedEvents) {
    std::vector<std::string> raised;
    // The name arrives as a view and is copied into a string, so it stays valid after the call.
    // The observer captures the local list by reference and must be removed before the test
    // returns.
    const int observer = quillon::OrlUI2DParent::AddObserver(
        [&](std::string_view name, std::span<const quillon::FWArg> args) { raised.emplace_back(name); });
    // A null event means the status raises nothing. Besides small and negative numbers, these rows
    // include 14 and 33, which lie just past the end of a named run.
    const struct {
        int status;
        const char* event;
    } cases[] = {
        {10, "STATUS_GATE_CON_ING"},
        {11, "STATUS_GATE_CON_OK"},
        {12, "STATUS_GATE_CON_FAILED"},
        {13, "STATUS_GATE_DROPPED"},
        {20, "STATUS_HOME_CON_ING"},
        {21, "STATUS_HOME_CON_OK"},
        {22, "STATUS_HOME_CON_FAILED"},
        {23, "STATUS_HOME_DROPPED"},
        {30, "STATUS_ROOM_WORKING"},
        {31, "STATUS_ROOM_FAILED"},
        {32, "STATUS_ROOM_DROPPED"},
        {0, nullptr},
        {1, nullptr},
        {2, nullptr},
        {4, nullptr},
        {-1, nullptr},
        {14, nullptr},
        {33, nullptr},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the comparison also catches a status that raises more than one
        // event.
        raised.clear();
        qv_callback2::InvokeSignalS(c.status, "ignored");
        if (c.event) {
            EXPECT_EQ(raised, std::vector<std::string>{c.event}) << c.status;
        } else {
            EXPECT_TRUE(raised.empty()) << c.status;
        }
    }
    quillon::OrlUI2DParent::RemoveObserver(observer);
}

}  // namespace
}  // namespace hosttest
