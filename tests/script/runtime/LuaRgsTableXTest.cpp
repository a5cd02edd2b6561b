/*
 * Checks the handle that host code holds over a script table: counting, raw reads and writes,
 * snapshots into host containers, creation from a vector, and the exceptions thrown when no table
 * stands behind the handle. The fixture starts the script state before each test; a handle then
 * comes from a stack slot or from Create, and its effects are read back through the handle and
 * through script expressions. Several tests also compare the stack height, because an access has
 * to leave the stack as it found it, even when it throws.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "HostFixture.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaRgsTableX.h"
#include "script/runtime/LuaStringBuffer.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace hosttest {
namespace {

using quillon::LuaRgsHelper;
using quillon::LuaRgsTableX;
using quillon::LuaRgsTableXPtr;
using quillon::VarObject;

class LuaRgsTableXTest : public HostTest {
protected:
    // The base set-up comes first and StartHost second, so each test body begins with a running
    // state in L.
    void SetUp() override {
        HostTest::SetUp();
        StartHost();
    }

    // A handle over the value of the script expression `expr`.
    LuaRgsTableXPtr Handle(const std::string& expr) {
        // The value stays in the global held, which keeps it reachable for the script until the
        // next Handle call replaces it.
        EXPECT_EQ(Run("held = " + expr), "");
        lua_getglobal(L, "held");
        LuaRgsTableXPtr t = LuaRgsHelper::GetTable(L, -1);
        lua_pop(L, 1);
        return t;
    }
};

TEST_F(LuaRgsTableXTest, CountsEveryPairAndReadsRawWithoutTouchingTheStack) {
    LuaRgsTableXPtr t = Handle("{1, 2, 3, x = 1}");
    // Three sequence elements and the key x make 4, where the length operator would report only 3.
    EXPECT_EQ(t->Count(), 4);

    // The old text in value shows that a miss overwrites the output with none instead of leaving
    // it alone.
    VarObject value = VarObject::Box(std::string("stale"));
    EXPECT_FALSE(t->TryGetValue(VarObject::Box(std::string("missing")), value));
    EXPECT_TRUE(value.IsNone());
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_TRUE(t->TryGetValue(VarObject::Box(std::string("x")), value));
    EXPECT_EQ(value.Unbox<double>(), 1.0);
    EXPECT_EQ((*t)[VarObject::Box(2.0)].Unbox<double>(), 2.0);
    EXPECT_EQ(t->GetValue<int32_t>("x"), 1);
    EXPECT_EQ((t->GetValue<int32_t, int32_t>(3)), 3);
    EXPECT_TRUE(t->ContainsKey<std::string>("x"));
    EXPECT_FALSE(t->ContainsKey<int32_t>(4));
    EXPECT_EQ(lua_gettop(L), 0);

    // Number keys read as text in the snapshot; the traversal still sees every pair.
    const auto list = t->ToList<std::string, int32_t>();
    ASSERT_EQ(list.size(), 4u);
    const auto dict = t->ToDictionary<std::string, int32_t>();
    EXPECT_EQ(dict.at("1"), 1);
    EXPECT_EQ(dict.at("3"), 3);
    EXPECT_EQ(dict.at("x"), 1);
    EXPECT_EQ(t->View()->size(), 4u);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaRgsTableXTest, WritesAreRawAndKeysThatCannotIndexAreSkipped) {
    // The handler only counts and stores nothing. Both keys written below are absent, so a write
    // that honoured it would leave writes at 2 and the table empty.
    ASSERT_EQ(Run("writes = 0 guarded = setmetatable({}, {__newindex = function() writes = writes + 1 end})"), "");
    lua_getglobal(L, "guarded");
    LuaRgsTableXPtr t = LuaRgsHelper::GetTable(L, -1);
    lua_pop(L, 1);
    t->Set(VarObject::Box(std::string("a")), VarObject::Box(5.0));
    t->Add<std::string, std::string>("b", "bee");
    t->Set(VarObject(), VarObject::Box(1.0));  // a nil key would raise outside any protected call
    EXPECT_EQ(Eval("writes"), "0") << "the write handler is not called";
    EXPECT_EQ(Eval("rawget(guarded, 'a') .. rawget(guarded, 'b')"), "5bee");
    EXPECT_EQ(t->Count(), 2);
}

TEST_F(LuaRgsTableXTest, HandleWithoutATableThrowsOnEveryAccess) {
    // Making a handle over a number succeeds; the type is only complained about on access.
    LuaRgsTableXPtr number = Handle("42");
    const std::vector<std::pair<const char*, std::function<void()>>> accesses = {
        {"Count", [&] { number->Count(); }},
        {"GetValue", [&] { number->GetValue(VarObject::Box(1.0)); }},
        {"Set", [&] { number->Set(VarObject::Box(1.0), VarObject::Box(1.0)); }},
        {"ContainsKey", [&] { number->ContainsKey<int32_t>(1); }},
        {"ToList", [&] { number->ToList<VarObject, VarObject>(); }},
        {"typed GetValue", [&] { number->GetValue<int32_t>("x"); }},
    };
    for (const auto& [name, access] : accesses) {
        try {
            access();
            ADD_FAILURE() << name << ": no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "[LuaRgsTableX] bad table type") << name;
        }
        EXPECT_EQ(lua_gettop(L), 0) << name;
    }

    // A disposed handle reports null data, which tells it apart from a live handle over a value of
    // the wrong type.
    LuaRgsTableXPtr disposed = Handle("{}");
    disposed->Dispose();
    try {
        disposed->Count();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "[LuaRgsTableX] null data");
    }
}

TEST_F(LuaRgsTableXTest, CreateFillsTheSequenceInOrder) {
    EXPECT_EQ(LuaRgsTableX::Create(std::vector<int32_t>{})->Count(), 0);
    LuaRgsTableXPtr t = LuaRgsTableX::Create(std::vector<std::string>{"a", "b", "c"});
    t->Push();
    lua_setglobal(L, "made");
    // The joined elements and the length 3 run together into one text, so order and count are
    // checked at once.
    EXPECT_EQ(Eval("table.concat(made, ',') .. #made"), "a,b,c3");
    const auto list = t->ToList<int32_t, std::string>();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (std::pair<int32_t, std::string>{1, "a"}));
}

TEST_F(LuaRgsTableXTest, ByteStringsShareAnArrayAndCopyFromAPointer) {
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{1, 2});
    quillon::LuaStringBuffer shared(bytes);
    const uint8_t raw[] = {7, 8, 9};
    quillon::LuaStringBuffer copied(raw, sizeof raw);
    // The vector grows after the buffer was made, so a buffer that had stored a pointer and a
    // length at construction would still report 2.
    bytes->push_back(3);
    EXPECT_EQ(shared.size(), 3u) << "made from an array, the buffer is that array";
    EXPECT_NE(copied.data(), raw);
    EXPECT_EQ(copied.size(), 3u);
}

}  // namespace
}  // namespace hosttest
