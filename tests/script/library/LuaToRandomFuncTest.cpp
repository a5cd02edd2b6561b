/*
 * Calls the random functions from Lua through a table `rnd` that the fixture fills, and compares
 * the results with fixed values. The generator is shared by the whole process, so a result depends
 * on the last seed and the draws since then. That is why the tests seed again before a draw they
 * compare exactly, and why TearDown puts the seed back to 1.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "platform/qv_rand.h"
#include "script/library/LuaToRandomFunc.h"
#include "support/LuaRun.h"

namespace {

using quillon::LuaToRandomFunc;
using testsupport::RunLua;

// The functions sit in no table of the game; the test puts them into its own.
class LuaToRandomFuncTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        const luaL_Reg functions[] = {{"srand", LuaToRandomFunc::srand},
                                      {"rand_int", LuaToRandomFunc::rand_int},
                                      {"rand_float", LuaToRandomFunc::rand_float},
                                      {"rand_float_range", LuaToRandomFunc::rand_float_range},
                                      {"rand_float0", LuaToRandomFunc::rand_float0},
                                      {nullptr, nullptr}};
        // luaL_register leaves the table on the stack; without the pop the check for an empty
        // stack in TearDown would fail.
        luaL_register(L, "rnd", functions);
        lua_pop(L, 1);
    }
    void TearDown() override {
        EXPECT_EQ(lua_gettop(L), 0);
        lua_close(L);
        quillon::qv_rand::g_srand(1);
    }
    std::string Eval(const std::string& expr) {
        // tostring makes the result text even for nil or a boolean, so lua_tostring below does not
        // return null.
        const std::string error = RunLua(L, "result = tostring(" + expr + ")");
        if (!error.empty()) return "error: " + error;
        lua_getglobal(L, "result");
        std::string v = lua_tostring(L, -1);
        lua_pop(L, 1);
        return v;
    }
    lua_State* L = nullptr;
};

TEST_F(LuaToRandomFuncTest, ScriptsDrawFromTheSharedGenerator) {
    ASSERT_EQ(RunLua(L, "rnd.srand(1)"), "");
    // The first draw after seed 1 is 16838, and 16838 mod 100 is 38. The same draw gives
    // rand_float0(1) below as 16838 / 32768.
    EXPECT_EQ(Eval("rnd.rand_int(0, 100)"), "38");
    ASSERT_EQ(RunLua(L, "rnd.srand('1')"), "") << "a text that reads as a number";
    EXPECT_EQ(Eval("rnd.rand_float(0.5, '1')"), "0.51385498046875");
    ASSERT_EQ(RunLua(L, "rnd.srand(4294967297)"), "") << "taken modulo 2^32";
    EXPECT_EQ(quillon::qv_rand::g_seed(), 1u);
    ASSERT_EQ(RunLua(L, "rnd.srand(-1)"), "");
    EXPECT_EQ(quillon::qv_rand::g_seed(), 0xFFFFFFFFu);
    ASSERT_EQ(RunLua(L, "rnd.srand(1)"), "");
    EXPECT_EQ(Eval("rnd.rand_float0(1)"), "0.51385498046875");
    ASSERT_EQ(RunLua(L, "rnd.srand(1)"), "");
    EXPECT_EQ(Eval("rnd.rand_float_range(2)"), "0.055419921875");  // (16838 - 16384) * 2 / 16384
    ASSERT_EQ(RunLua(L, "rnd.srand(1)"), "");
    EXPECT_EQ(Eval("rnd.rand_int('x', 7.9)"), "3") << "not a number reads as 0, 7.9 as 7: 16838 mod 7";
    // This is a second draw without a new seed; equal bounds give 5 whatever is drawn.
    EXPECT_EQ(Eval("rnd.rand_int(5, 5)"), "5");
}

TEST_F(LuaToRandomFuncTest, RandFloatChecksItsArguments) {
    // Unlike rand_int, which reads 'x' as 0, rand_float raises on text that is no number, on a
    // missing argument, on a table and on nil.
    for (const char* args : {"'a', 1", "1", "1, {}", "nil, 2"}) {
        EXPECT_THAT(RunLua(L, std::string("rnd.rand_float(") + args + ")"),
                    ::testing::HasSubstr("invalid arguments to method: rand_float(minVal, maxVal)"))
            << args;
    }
}

}  // namespace
