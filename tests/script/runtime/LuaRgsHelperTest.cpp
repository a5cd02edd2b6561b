/*
 * Checks how native code is registered with the script and how values cross between the two. Most
 * tests put a lambda into the library `T` with Define, call it from a script line through Eval and
 * compare the text that comes back. Those calls pass through the SafeCall entry table, which finds
 * the function by index, makes the calling thread the current state for that time and turns C++
 * exceptions into script errors. Inside the lambda, Get reads an argument slot and Put pushes a
 * result through the converter of the type. Other tests use the converters directly on the host's
 * stack and clear it afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

#include "HostFixture.h"
#include "bridge/ScriptFunction.h"
#include "engine/Font.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "script/runtime/GlobalTimer.h"
#include "script/runtime/LuaRaw.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaStringBuffer.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "support/LogCapture.h"

namespace hosttest {
// Dark and Glow have separate bits, so a combined text has a value of its own: 1 | 4 = 5.
enum class Shade { Light = 0, Dark = 1, Glow = 4 };
// Kept apart from Shade because one test registers its own converter for this type, and that has
// to happen before the type is first used.
enum class Tone { Soft = 0, Loud = 1 };
}  // namespace hosttest

// The specialization stands outside hosttest because C++ wants it in a namespace that encloses
// quillon::EnumTypeOf. It also has to come before the first use that would instantiate the general
// template.
template <>
struct quillon::EnumTypeOf<hosttest::Shade> {
    static const engine::Type& Get() {
        // A function-local static gives one Type object with a fixed address. The converter maps
        // are searched by the address of a type, so a new object per call would not be found
        // again.
        static const engine::Type type("Test", "Shade", {{"Light", 0}, {"Dark", 1}, {"Glow", 4}});
        return type;
    }
};

template <>
struct quillon::EnumTypeOf<hosttest::Tone> {
    static const engine::Type& Get() {
        static const engine::Type type("Test", "Tone", {{"Soft", 0}, {"Loud", 1}});
        return type;
    }
};

namespace hosttest {
namespace {

using quillon::LuaRgsHelper;
using quillon::LuaToAddonMgr;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using SafeCall = quillon::LuaRgsHelper::SafeCall;

class LuaRgsHelperTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        StartHost();
    }

    // Opens the test library `T` and adds `fn` under `name`.
    void Define(const char* name, LuaRgsHelper::NativeFunction fn) {
        // FunctionX takes no table argument; it adds to the library that is open. The guard
        // therefore has to stay alive until the function is added, and its end takes the table off
        // the stack again.
        LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("T");
        LuaRgsHelper::FunctionX(name, std::move(fn));
    }
};

// ---- Registration ----

TEST_F(LuaRgsHelperTest, LibraryPathsAreCreatedRawAndBlockedPathsThrow) {
    {
        LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("a.b.c");
        EXPECT_EQ(lua_gettop(L), 1) << "exactly the innermost table is added";
        EXPECT_TRUE(lua_istable(L, -1));
    }
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(Eval("type(a.b.c)"), "table");
    { LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("x..y"); }
    // Two dots in a row enclose an empty name, which becomes a table under the key ''.
    EXPECT_EQ(Eval("type(x[''].y)"), "table");

    // With a number at a.b the path cannot be opened as a table.
    ASSERT_EQ(Run("a.b = 5"), "");
    try {
        // The constructor throws, so the destructor of `lib` does not run. The constructor itself
        // has to take back what it pushed, which the height check after the catch confirms.
        LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("a.b");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Bad module name a.b");
    }
    EXPECT_EQ(lua_gettop(L), 0) << "the stack is back";
}

TEST_F(LuaRgsHelperTest, ClassChainsTextFormAndGetterOnlyProperties) {
    {
        LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<engine::Object>("Engine.Object");
        LuaRgsHelper::FunctionX("Ping", [](lua_State*) { return LuaRgsHelper::Put("pong"); });
    }
    {
        LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<engine::GameObject, engine::Object>("Engine.GameObject");
        LuaRgsHelper::PropertyX(
            "answer",
            [](lua_State*) {
                // A property getter receives the object and the key.
                const std::string key = LuaRgsHelper::Get<std::string>(2);
                // The 42 appears only if slot 1 reads as a scene object and slot 2 is the
                // property's name; otherwise the script would see -1.
                return LuaRgsHelper::Put<int32_t>(LuaRgsHelper::GetGameObject(1) && key == "answer" ? 42 : -1);
            },
            nullptr);
        LuaRgsHelper::ClassType<engine::GameObject>();
    }
    EXPECT_EQ(lua_gettop(L), 0);

    engine::GameObject* go = engine::GameObject::Create("box");
    LuaToAddonMgr::PushObject(go);
    lua_setglobal(L, "go");
    EXPECT_EQ(Eval("go:Ping()"), "pong") << "a base-class function through the chain";
    EXPECT_EQ(Eval("Engine.GameObject.Ping ~= nil"), "true");
    EXPECT_EQ(Eval("go.answer"), "42");
    EXPECT_EQ(Run("go.answer = 5"), "");
    EXPECT_EQ(Eval("go.answer"), "42") << "no setter: the write is ignored";
    // The property is kept as a table in the class's metatable, under its own name. Slot 2 belongs
    // to the setter and is empty because nullptr was registered.
    EXPECT_EQ(Eval("rawget(getmetatable(go), 'answer')[2]"), "nil");

    char hash[16];
    // The cast to unsigned makes a negative id print as eight hex digits, for example -2 as
    // FFFFFFFE. With the terminator that takes 9 of the 16 bytes.
    std::snprintf(hash, sizeof hash, "%08X", static_cast<uint32_t>(go->GetInstanceID()));
    EXPECT_EQ(Eval("tostring(go)"), go->ToString() + ": " + hash);
    // The class table is not an object of its class, so its text form falls back to this fixed
    // text.
    EXPECT_EQ(Eval("Engine.GameObject"), "(bad type)");

    Define("TypeName", [](lua_State*) {
        const engine::Type* t = LuaRgsHelper::Get<const engine::Type*>(1);
        // Both arms are made a string_view because a conditional expression needs one common type.
        return LuaRgsHelper::Put(t ? std::string_view(t->FullName()) : std::string_view("none"));
    });
    EXPECT_EQ(Eval("T.TypeName(go:GetClassType())"), "Engine.GameObject");
    EXPECT_EQ(LuaToAddonMgr::GetType("Engine.GameObject"), &engine::GameObject::StaticType());

    // Opening a class again reuses its metatable: the entries of both openings are there.
    {
        LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<engine::GameObject, engine::Object>("Engine.GameObject");
        LuaRgsHelper::FunctionX("Second", [](lua_State*) { return LuaRgsHelper::Put<int32_t>(2); });
    }
    // The 42 comes from the first opening and the 2 from the second.
    EXPECT_EQ(Eval("go.answer + go:Second()"), "44");
}

// ---- The entry point ----

TEST_F(LuaRgsHelperTest, ForgedEntryIndexesAreRefused) {
    // Valid indexes run from 1 to Count(), so these are the two kinds below the range and the
    // first one above it.
    const intptr_t indexes[] = {0, -1, SafeCall::Count() + 1};
    for (intptr_t index : indexes) {
        // The index travels as a light userdata in the closure's first upvalue, where the entry
        // point looks it up. Building the closure by hand is the way to give it an index that Make
        // did not return.
        lua_pushlightuserdata(L, reinterpret_cast<void*>(index));
        lua_pushcclosure(L, SafeCall::mCallPtr, 1);
        ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
        EXPECT_EQ(std::string(lua_tostring(L, -1)), "SafeCallApi : bad function index " + std::to_string(index));
        lua_pop(L, 1);
    }
    // Index 0 stands for no entry, and PushClosure answers it with nil instead of a closure.
    SafeCall::PushClosure(0);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);

    // A function registered empty raises instead of being called.
    SafeCall::Push("empty", nullptr);
    ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "SafeCallApi : no function");
    lua_pop(L, 1);
}

TEST_F(LuaRgsHelperTest, GameExceptionsBecomeScriptErrorsAndScriptErrorsPassUnchanged) {
    Define("Throw", [](lua_State*) -> int { throw std::runtime_error("boom"); });
    bool sawStdException = false;
    bool sawOther = false;
    Define("Raise", [&](lua_State* s) -> int {
        // What the C++ build of Lua throws for a script error is its own, not std::exception.
        try {
            return luaL_error(s, "plain script error");
        } catch (const std::exception&) {
            sawStdException = true;
            // Both handlers throw again, because a swallowed script error would let the function
            // carry on as if the call had succeeded.
            throw;
        } catch (...) {
            sawOther = true;
            throw;
        }
    });
    const std::string thrown = Eval("select(2, pcall(T.Throw))");
    // The prefix and the exception's class name are added for C++ exceptions. The script error
    // below arrives with neither.
    EXPECT_THAT(thrown, StartsWith("[SafeCall] : exception \n"));
    EXPECT_THAT(thrown, HasSubstr("std::runtime_error: boom"));
    // luaL_error puts the caller's script line in front of its text. The caller here is pcall, a
    // native function without a line, so the bare text remains.
    EXPECT_EQ(Eval("select(2, pcall(T.Raise))"), "plain script error");
    EXPECT_TRUE(sawOther);
    EXPECT_FALSE(sawStdException);
}

TEST_F(LuaRgsHelperTest, ExceptionsWithoutTextBecomeScriptErrorsOnEveryState) {
    lua_State* main = L;
    Define("ThrowInt", [](lua_State*) -> int { throw 42; });
    Define("ThrowText", [](lua_State*) -> int { throw std::string("not an exception class"); });
    // Capturing functions take the other way through the entry point.
    Define("ThrowSmall", [code = 42](lua_State*) -> int { throw code; });
    Define("ThrowLarge", [text = std::string("large")](lua_State*) -> int { throw text; });
    const char* const calls[] = {
        "select(2, pcall(T.ThrowInt))",
        "select(2, pcall(T.ThrowText))",
        "select(2, pcall(T.ThrowSmall))",
        "select(2, pcall(T.ThrowLarge))",
        "select(2, coroutine.resume(coroutine.create(function() T.ThrowSmall() end)))",
        "select(2, coroutine.resume(coroutine.create(function() T.ThrowInt() end)))",
        "select(2, coroutine.resume(coroutine.create(function() T.ThrowText() end)))",
    };
    for (const char* call : calls) {
        // None of the thrown values derives from std::exception, so there is no what() to quote
        // and the fixed text stands in for it.
        EXPECT_EQ(Eval(call), "[SafeCall] : exception \nunknown exception") << call;
        // The coroutine calls make another thread current for a while. If a failure left it
        // current, later conversions would work on the wrong stack.
        EXPECT_EQ(LuaToAddonMgr::m_L, main) << call;
    }
}

TEST_F(LuaRgsHelperTest, NestedFailuresPassOnWithOnePrefixAndOneTraceback) {
    // Each level calls back into the script, which calls the game function again; the
    // deepest one throws.
    Define("Nest", [](lua_State*) -> int {
        const int depth = LuaRgsHelper::Get<int32_t>(1);
        if (depth == 0) throw std::runtime_error("boom");
        const quillon::ScriptFunctionPtr again = LuaRgsHelper::Get<quillon::ScriptFunctionPtr>(2);
        // RefL puts the function on the stack and returns the state to push its arguments on. Slot
        // 2 of that state is still this call's second argument, which is how the function hands
        // itself down.
        lua_State* s = again->RefL();
        lua_pushinteger(s, depth - 1);
        lua_pushvalue(s, 2);
        // PCall(2) runs the function with the two pushed arguments and returns a stack height;
        // setting it drops whatever the call left behind.
        lua_settop(s, again->PCall(2));
        return 0;
    });
    ASSERT_EQ(Run("function nest(depth, self) T.Nest(depth, self) end"), "");
    const std::string message = Eval("select(2, pcall(nest, 150, nest))");
    auto count = [&](const std::string& part) {
        size_t n = 0;
        for (size_t at = message.find(part); at != std::string::npos; at = message.find(part, at + 1)) ++n;
        return n;
    };
    // Only the first 100 characters go to the matcher, which keeps a failure report short.
    EXPECT_THAT(message.substr(0, 100), StartsWith("[SafeCall] : exception \nstd::runtime_error: boom"));
    EXPECT_EQ(count("[SafeCall] : exception"), 1u);
    EXPECT_EQ(count("stack traceback:"), 1u);
    // A traceback added at each of the 151 levels would go far past this size.
    EXPECT_LT(message.size(), 4096u);
}

TEST_F(LuaRgsHelperTest, ScriptThreadIsTheCurrentStateDuringItsCallsOnly) {
    lua_State* main = L;
    std::vector<lua_State*> seen;
    int released = 0;
    // Counts destructor runs. A script error that jumped over the native frame without unwinding
    // it would leave the counter behind.
    struct Guard {
        int* released;
        ~Guard() { ++*released; }
    };
    Define("Where", [&](lua_State* s) {
        seen.push_back(LuaToAddonMgr::m_L);
        EXPECT_EQ(LuaToAddonMgr::m_L, s);
        return 0;
    });
    Define("NeedFunction", [&](lua_State*) {
        // The guard is made before the read that raises, so it is in the frame when the error
        // passes through.
        Guard guard{&released};
        seen.push_back(LuaToAddonMgr::m_L);
        LuaRgsHelper::Get<quillon::ScriptFunctionPtr>(1);  // raises for anything but a function
        return 0;
    });
    Define("Throw", [&](lua_State*) -> int {
        Guard guard{&released};
        throw std::logic_error("from a thread");
    });
    // Called from the main state, this gives seen[0].
    EXPECT_EQ(Run("T.Where()"), "");
    ASSERT_EQ(Run(R"(
        co = coroutine.create(function()
            T.Where()
            coroutine.yield('paused')
            T.NeedFunction(5)
        end)
    )"),
              "");
    // The first resume runs Where on the new thread, giving seen[1], and stops at the yield. The
    // second one carries on in NeedFunction, which records seen[2] before its read of 5 fails.
    EXPECT_EQ(Eval("select(2, coroutine.resume(co))"), "paused");
    EXPECT_EQ(LuaToAddonMgr::m_L, main);
    EXPECT_EQ(Eval("select(2, coroutine.resume(co))"), "Converter : bad function");
    EXPECT_EQ(LuaToAddonMgr::m_L, main) << "restored after the script error";
    EXPECT_EQ(released, 1) << "the error unwound the game function's frame";
    EXPECT_THAT(Eval("select(2, coroutine.resume(coroutine.create(function() T.Throw() end)))"),
                HasSubstr("from a thread"));
    EXPECT_EQ(LuaToAddonMgr::m_L, main) << "restored after the exception";
    EXPECT_EQ(released, 2);

    // Where has run twice and NeedFunction once; Throw records nothing.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], main);
    EXPECT_NE(seen[1], main);
    EXPECT_EQ(seen[1], seen[2]) << "the same thread across its yield";
}

TEST_F(LuaRgsHelperTest, CapturingFunctionsKeepTheirCapturesAndTheirState) {
    Define("Small",
           [offset = 5](lua_State*) { return LuaRgsHelper::Put<int32_t>(offset + LuaRgsHelper::Get<int32_t>(1)); });
    Define("Large", [text = std::string(100, 'x')](lua_State*) { return LuaRgsHelper::Put(text); });
    // The counter lives in the registered function itself, so it has to be the stored object that
    // is called and not a fresh copy. The calls give 1 and 2, and 1 + 10 * 2 = 21; copies would
    // give 1 + 10 * 1 = 11.
    Define("Count", [n = 0](lua_State*) mutable { return LuaRgsHelper::Put<int32_t>(++n); });
    EXPECT_EQ(Eval("T.Small(2)"), "7");
    EXPECT_EQ(Eval("#T.Large()"), "100");
    EXPECT_EQ(Eval("T.Count() + 10 * T.Count()"), "21") << "state kept between calls";
}

TEST_F(LuaRgsHelperTest, EntryTableDoublesAndKeepsEveryEarlierEntry) {
    // The index is taken before the table grows, to be used after the growth. The fillers return
    // positive numbers, so -7 cannot come from one of them.
    const int firstIndex = SafeCall::Make("first", [](lua_State*) { return LuaRgsHelper::Put<int32_t>(-7); });
    const int capacity = SafeCall::Capacity();
    int lastIndex = 0;
    // Stops at one entry more than the starting capacity, which is just enough to force a single
    // doubling.
    while (SafeCall::Count() < capacity + 1) {
        lastIndex =
            SafeCall::Make("filler", [n = SafeCall::Count() + 1](lua_State*) { return LuaRgsHelper::Put<int32_t>(n); });
    }
    EXPECT_EQ(lastIndex, capacity + 1);
    EXPECT_EQ(SafeCall::Capacity(), capacity * 2);
    SafeCall::PushClosure(lastIndex);
    lua_setglobal(L, "last");
    SafeCall::PushClosure(firstIndex);
    lua_setglobal(L, "first");
    EXPECT_EQ(Eval("last()"), std::to_string(capacity + 1));
    EXPECT_EQ(Eval("first()"), "-7");
}

TEST_F(LuaRgsHelperTest, BoundValuesBecomeUpvaluesAndRawFunctionsStayPlainElsewhere) {
    // The value to bind is pushed first, and the 1 passed to Push says how many values to take.
    // The height of 0 further down shows that it was consumed.
    lua_pushliteral(L, "bound");
    SafeCall::Push(
        "withUpvalue",
        [](lua_State* s) {
            // The first upvalue holds the entry index, so bound values start at 2.
            lua_pushvalue(s, lua_upvalueindex(2));
            return 1;
        },
        1);
    lua_setglobal(L, "up");
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(Eval("up()"), "bound");

    const int entries = SafeCall::Count();
    lua_State* other = luaL_newstate();
    // A state that does not belong to the host gets an ordinary C function. The unchanged entry
    // count proves it, and the function would not depend on the host's table.
    quillon::LuaRaw::PushFunction(other, "plain", [](lua_State*) { return 0; });
    EXPECT_TRUE(lua_iscfunction(other, -1));
    EXPECT_EQ(SafeCall::Count(), entries) << "no entry for a foreign state";
    lua_close(other);
    // On the host's own state the same call goes through the entry table, which adds one entry.
    // The benefit shows in the coroutine below: the current state is the calling thread.
    quillon::LuaRaw::PushFunction(L, "routed", [](lua_State* s) {
        lua_pushboolean(s, LuaToAddonMgr::m_L == s);
        return 1;
    });
    EXPECT_EQ(SafeCall::Count(), entries + 1);
    lua_setglobal(L, "routed");
    EXPECT_EQ(Eval("coroutine.wrap(function() return routed() end)()"), "true");
}

// ---- Value conversion ----

TEST_F(LuaRgsHelperTest, ConversionCases) {
    // Each case reads the arguments of one call with `read` and gives the text it makes;
    // an error case gives the script error it raises.
    using Read = std::function<std::string()>;
    // Booleans pass through to_string as well, so a check reads as "1" or "0".
    auto text = [](auto v) { return std::to_string(v); };
    // The type and text of the value pushed last (the type read first: reading a number's
    // text turns it into a string).
    auto pushed = [] {
        lua_State* s = LuaToAddonMgr::m_L;
        const std::string type = lua_typename(s, lua_type(s, -1));
        size_t len = 0;
        // For a nil this returns a null pointer, which the next line turns into empty text: the
        // result is "nil:".
        const char* p = lua_tolstring(s, -1, &len);
        return type + ":" + std::string(p ? p : "", len);
    };
    // `args` is the argument list as script source, and an empty one means a call without
    // arguments. An `expected` that starts with "error: " stands for a raised script error.
    struct Case {
        const char* args;
        Read read;
        std::string expected;
    };
    // Reading an int32_t cuts toward zero and stops at the limit, so 1e12 gives 2147483647.
    // Narrower types keep the low bits: 70000 - 65536 = 4464 for int16_t, and -1 gives 255 for
    // uint8_t. The boxed read of uint8_t differs and gives 0 for -1. 64-bit integers go out as
    // unsigned decimal text, which keeps digits that a double loses above 2^53; -1 becomes
    // 18446744073709551615 and reads back as -1. Pushing a std::string stops at its first zero
    // byte, while a string buffer reads all three bytes.
    const Case cases[] = {
        {"3.9", [&] { return text(LuaRgsHelper::Get<int32_t>(1)); }, "3"},
        {"-3.9", [&] { return text(LuaRgsHelper::Get<int32_t>(1)); }, "-3"},
        {"1e12", [&] { return text(LuaRgsHelper::Get<int32_t>(1)); }, "2147483647"},
        {"0/0", [&] { return text(LuaRgsHelper::Get<int32_t>(1)); }, "0"},
        {"-1", [&] { return text(LuaRgsHelper::Get<uint8_t>(1)); }, "255"},
        {"256", [&] { return text(LuaRgsHelper::Get<uint8_t>(1)); }, "0"},
        {"-1", [&] { return text(LuaRgsHelper::Get<uint32_t>(1)); }, "4294967295"},
        {"-1", [&] { return LuaRgsHelper::GetVarObject(1, quillon::TypeOf<uint8_t>()).ToString(); }, "0"},
        {"70000", [&] { return text(LuaRgsHelper::Get<int16_t>(1)); }, "4464"},
        {"'12'", [&] { return text(LuaRgsHelper::Get<int32_t>(1)); }, "12"},
        {"'x', {}, nil",
         [&] {
             // Text that is no number, a table and nil each read as 0 without raising, so the sum
             // is 0.
             return text(LuaRgsHelper::Get<int32_t>(1) + LuaRgsHelper::Get<int32_t>(2) + LuaRgsHelper::Get<int32_t>(3));
         },
         "0"},
        {"'12', 'x'", [&] { return text(LuaRgsHelper::IsType<int32_t>(1)) + text(LuaRgsHelper::IsType<int32_t>(2)); },
         "10"},
        {"{}, nil, 0",
         [&] {
             // A table counts as true and nil as false, which gives "1" and "0". The last "0" says
             // that the number 0 is not accepted as a boolean by the type check, although a read
             // would convert it.
             return text(LuaRgsHelper::Get<bool>(1)) + text(LuaRgsHelper::Get<bool>(2)) +
                    text(LuaRgsHelper::IsType<bool>(3));
         },
         "100"},
        {"", [&] { return (LuaRgsHelper::Put<int64_t>(-1), pushed()); }, "string:18446744073709551615"},
        {"", [&] { return (LuaRgsHelper::Put<int64_t>(0), pushed()); }, "string:0"},
        {"", [&] { return (LuaRgsHelper::Put<uint64_t>(UINT64_MAX), pushed()); }, "string:18446744073709551615"},
        {"'  12 34x'", [&] { return text(LuaRgsHelper::Get<uint64_t>(1)); }, "1234"},
        {"'-12'", [&] { return text(LuaRgsHelper::Get<uint64_t>(1)); }, "0"},
        {"-5", [&] { return text(LuaRgsHelper::Get<int64_t>(1)); }, "-5"},
        {"'18446744073709551615'", [&] { return text(LuaRgsHelper::Get<int64_t>(1)); }, "-1"},
        {"2.5",
         [&] {
             // Reading a number as text changes the stack slot itself, so the type is looked up
             // after the read and is "string". Code that checks types after such a read sees the
             // changed one.
             const std::string read = LuaRgsHelper::Get<std::string>(1);
             return read + "|" + lua_typename(LuaToAddonMgr::m_L, lua_type(LuaToAddonMgr::m_L, 1));
         },
         "2.5|string"},
        {"", [&] { return (LuaRgsHelper::Put<std::string>(std::string("a\0b", 3)), pushed()); }, "string:a"},
        {"", [&] { return (LuaRgsHelper::Put<uint32_t>(4000000000u), pushed()); }, "number:4000000000"},
        {"", [&] { return (LuaRgsHelper::PutVarObject(quillon::VarObject::Box<int32_t>(7)), pushed()); }, "number:7"},
        {"", [&] { return (LuaRgsHelper::PutVarObject(quillon::VarObject()), pushed()); }, "nil:"},
        {"{}, print",
         [&] {
             // The plain table boxes to none, giving "1", and the function boxes to its bridge
             // type.
             return text(LuaRgsHelper::GetVarObject(1).IsNone()) + LuaRgsHelper::GetVarObject(2).GetType()->FullName();
         },
         "1Bridge.ScriptFunction"},
        {"nil", [&] { return text(LuaRgsHelper::Get<quillon::ScriptFunctionPtr>(1) == nullptr); }, "1"},
        {"", [&] { return text(LuaRgsHelper::Get<quillon::ScriptFunctionPtr>(1) == nullptr); },
         "error: Converter : bad function"},
        {"5", [&] { return text(LuaRgsHelper::Get<quillon::ScriptFunctionPtr>(1) == nullptr); },
         "error: Converter : bad function"},
        {"'Nope.Type'", [&] { return text(LuaRgsHelper::Get<const engine::Type*>(1) == nullptr); },
         "error: bad type name : Nope.Type"},
        {"'Engine.GameObject'", [&] { return LuaRgsHelper::Get<const engine::Type*>(1)->FullName(); },
         "Engine.GameObject"},
        {"'a\\0b'", [&] { return text(LuaRgsHelper::Get<quillon::LuaStringBufferPtr>(1)->size()); }, "3"},
    };
    const quillon::LuaRgsHelper::NativeFunction* current = nullptr;
    // One registered function serves the whole table by calling whatever `current` points to, so
    // the cases do not add an entry each. The pointer has to be set before each Eval.
    Define("Read", [&current](lua_State* s) { return (*current)(s); });
    for (const Case& c : cases) {
        const LuaRgsHelper::NativeFunction fn = [&c](lua_State*) {
            const std::string out = c.read();
            // Arguments and anything the case pushed are cleared first, so the text is the single
            // value left to return.
            lua_settop(LuaToAddonMgr::m_L, 0);
            return LuaRgsHelper::Put(out);
        };
        current = &fn;
        // The leading comma is added only when there are arguments. Without it, slot 1 is truly
        // absent, which for a function read raises an error where a passed nil gives none.
        const std::string args = *c.args ? std::string(", ") + c.args : std::string();
        const std::string result = Eval("select(2, pcall(T.Read" + args + "))");
        // Searching backwards from position 0 tests for the prefix, and its 7 characters are cut
        // off before comparing.
        EXPECT_EQ(result, c.expected.rfind("error: ", 0) == 0 ? c.expected.substr(7) : c.expected)
            << "args: " << c.args;
    }
}

// Vectors and colours cross as one table value each: read leniently from any table,
// pushed with their type's shared metatable, and known by it in argument checks.
TEST_F(LuaRgsHelperTest, VectorsAndColoursAreOneScriptValue) {
    using quillon::TypeOf;
    auto text = [](std::initializer_list<float> parts) {
        std::string out;
        for (float f : parts) {
            char number[32];
            // "%g" drops trailing zeros, so 2.0 prints as "2" and the expected texts stay short.
            std::snprintf(number, sizeof number, "%g", f);
            out += (out.empty() ? "" : ",") + std::string(number);
        }
        return LuaRgsHelper::Put(out);
    };
    Define("V3", [&](lua_State*) {
        const engine::Vector3 v = LuaRgsHelper::Get<engine::Vector3>(1);
        return text({v.x, v.y, v.z});
    });
    Define("Col", [&](lua_State*) {
        const engine::Color c = LuaRgsHelper::Get<engine::Color>(1);
        return text({c.r, c.g, c.b, c.a});
    });
    Define("Push2", [](lua_State*) {
        return LuaRgsHelper::Put<engine::Vector2>({LuaRgsHelper::Get<float>(1), LuaRgsHelper::Get<float>(2)});
    });
    Define("Echo3", [](lua_State*) { return LuaRgsHelper::Put(LuaRgsHelper::Get<engine::Vector3>(1)); });
    Define("IsV3", [](lua_State*) { return LuaRgsHelper::Put<bool>(LuaRgsHelper::CheckTypes(1, TypeOf<engine::Vector3>())); });
    Define("IsV3Col", [](lua_State*) {
        // The types are matched against consecutive slots starting at 1: a vector in slot 1 and a
        // colour in slot 2.
        return LuaRgsHelper::Put<bool>(
            LuaRgsHelper::CheckTypes(1, TypeOf<engine::Vector3>(), TypeOf<engine::Color>()));
    });
    // Reading takes what it can from a table: {x = 1, z = '3', y = 'y'} gives 1,0,3, because
    // numeric text converts and other text counts as 0. A missing alpha is 1, and values that are
    // no table give the default. The check is stricter and goes by the metatable, so {x = 1, y =
    // 2, z = 3} can be read as a Vector3 but does not pass as one.
    ExpectCases({
        {"T.V3(Vector3(1, 2))", "1,2,0"},
        {"T.V3(Vector3())", "0,0,0"},
        {"T.V3(5)", "0,0,0"},
        {"T.V3(nil)", "0,0,0"},
        {"T.V3()", "0,0,0"},
        {"T.V3({})", "0,0,0"},
        {"T.V3({x = 1, z = '3', y = 'y'})", "1,0,3"},
        {"T.V3(T.Echo3(Vector3(1.5, -2, 1e-3)))", "1.5,-2,0.001"},
        {"T.Col(Color(1, 0, 0))", "1,0,0,1"},
        {"T.Col(Color(1, 0, 0, 0.25))", "1,0,0,0.25"},
        {"T.Col({r = 0.5})", "0.5,0,0,1"},
        {"T.Col(7)", "0,0,0,1"},
        {"(function() local v = T.Push2(3, 4) return v.x .. ',' .. v.y .. ',' .. tostring(v.z) end)()", "3,4,nil"},
        {"T.IsV3(T.Echo3({}))", "true"},
        {"T.IsV3(Vector3(1, 2, 3))", "true"},
        {"T.IsV3(T.Push2(1, 2))", "false"},
        {"T.IsV3(Color(1, 0, 0))", "false"},
        {"T.IsV3({x = 1, y = 2, z = 3})", "false"},
        {"T.IsV3(5)", "false"},
        {"T.IsV3Col(Vector3(), Color(0, 0, 0))", "true"},
        {"T.IsV3Col(Vector3(), Vector3())", "false"},
    });

    // What goes out comes back exactly.
    const engine::Vector3 v{0.1f, -1e7f, 3.25f};
    LuaRgsHelper::Put(v);
    EXPECT_EQ(LuaRgsHelper::Get<engine::Vector3>(-1), v);
    const engine::Color c{0.2f, 0.4f, 0.6f, 0.8f};
    LuaRgsHelper::Put(c);
    EXPECT_EQ(LuaRgsHelper::Get<engine::Color>(-1), c);
    lua_settop(L, 0);
}

// A converter of the test's own: a tone is the text "LOUD" or anything else.
class ToneConverter final : public LuaRgsHelper::IConverter<Tone> {
public:
    void Put(const Tone& v) override { lua_pushstring(LuaRgsHelper::L(), v == Tone::Loud ? "LOUD" : "soft"); }
    Tone Get(int i) override {
        const char* text = lua_tostring(LuaRgsHelper::L(), i);
        // lua_tostring gives null for values such as nil or a table, so the pointer is tested
        // before a string is built from it.
        return text && std::string(text) == "LOUD" ? Tone::Loud : Tone::Soft;
    }
    // Get accepts any value and raises nothing, so the tolerant read has no error to catch.
    Tone SafeGet(int i) override { return Get(i); }
    // Tests the actual type, since lua_tostring would also convert a number.
    bool Check(int i) override { return lua_type(LuaRgsHelper::L(), i) == LUA_TSTRING; }
    // The boxed forms go through the typed ones, so both ways of passing a tone give the same
    // text.
    void PutVarObject(const quillon::VarObject& v) override { Put(v.Unbox<Tone>()); }
    quillon::VarObject GetVarObject(int i) override { return quillon::VarObject::Box(Get(i)); }
};

TEST_F(LuaRgsHelperTest, ConverterRegistryTakesRegisteredConvertersAndRecordsTypesWithoutOne) {
    // The twenty-three fixed converters are found without anything made.
    const size_t typed = LuaRgsHelper::Converters().size();
    const size_t boxed = LuaRgsHelper::VarConverters().size();
    const bool allFound =
        []<class... Ts>() {
            // The fold stops at the first type without a converter, so one missing converter makes
            // the whole result false.
            return (... && (LuaRgsHelper::GetConverter<Ts>() != nullptr));
        }.template operator()<quillon::VarObject, bool, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t,
                              uint64_t, float, double, std::string, const engine::Type*, quillon::ScriptFunctionPtr,
                              quillon::LuaStringBufferPtr, quillon::ScriptTablePtr, quillon::LuaRgsTableXPtr,
                              engine::GameObject*, engine::Transform*, engine::Vector2, engine::Vector3,
                              engine::Color>();
    EXPECT_TRUE(allFound);
    EXPECT_EQ(LuaRgsHelper::Converters().size(), typed);
    EXPECT_EQ(LuaRgsHelper::VarConverters().size(), boxed);

    // A value type without a converter: none, recorded as none in both maps.
    EXPECT_EQ(LuaRgsHelper::GetConverter<engine::Quaternion>(), nullptr);
    const engine::Type& plainValue = quillon::ValueTypeOf<engine::Quaternion>();
    EXPECT_EQ(plainValue.FullName(), "engine.Quaternion");
    for (const LuaRgsHelper::ConverterMap* map : {&LuaRgsHelper::Converters(), &LuaRgsHelper::VarConverters()}) {
        // find is used because operator[] would insert a null entry of its own and hide a missing
        // record.
        const auto it = map->find(&plainValue);
        ASSERT_NE(it, map->end());
        EXPECT_EQ(it->second, nullptr);
    }
    EXPECT_FALSE(LuaRgsHelper::IsType<engine::Quaternion>(1));

    // A converter registered before the type's first use serves it everywhere.
    LuaRgsHelper::RgsConverter<Tone, ToneConverter>();
    Define("Tone", [](lua_State*) { return LuaRgsHelper::Put<int32_t>(static_cast<int>(LuaRgsHelper::Get<Tone>(1))); });
    // The member is called "Loud", so a result of 1 for 'LOUD' has to come from ToneConverter.
    EXPECT_EQ(Eval("T.Tone('LOUD')"), "1") << "no member is named so: the enum converter would refuse it";
    LuaRgsHelper::Put<Tone>(Tone::Loud);
    // The boxed value is routed by its own type to the registered converter, which writes "soft"
    // into slot 2.
    LuaRgsHelper::PutVarObject(quillon::VarObject::Box(Tone::Soft));
    lua_pushinteger(L, 1);
    EXPECT_STREQ(lua_tostring(L, 1), "LOUD");
    EXPECT_STREQ(lua_tostring(L, 2), "soft");
    EXPECT_TRUE(LuaRgsHelper::IsType(1, quillon::TypeOf<Tone>()));
    EXPECT_FALSE(LuaRgsHelper::IsType<Tone>(3)) << "a number is a member to the enum converter, not to this one";
    lua_settop(L, 0);
}

TEST_F(LuaRgsHelperTest, TolerantReadsLogTheStrictErrorAndGiveNone) {
    testsupport::LogCapture log;
    lua_pushliteral(L, "Nope.Type");
    lua_pushinteger(L, 5);
    // Both reads would raise in their strict form. Here there is no protected call around them, so
    // an escaping error would end the test; each gives null and leaves one log line.
    EXPECT_EQ(LuaRgsHelper::SafeGet<const engine::Type*>(1), nullptr);
    EXPECT_EQ(LuaRgsHelper::SafeGet<quillon::ScriptFunctionPtr>(2), nullptr);
    EXPECT_EQ(log.Count("bad type name : Nope.Type"), 1) << log.Dump();
    EXPECT_EQ(log.Count("Converter : bad function"), 1);
    lua_settop(L, 0);
}

TEST_F(LuaRgsHelperTest, ConvertersMadeOnDemandServeEnumsAndComponents) {
    testsupport::LogCapture log;
    LuaRgsHelper::Put<Shade>(Shade::Glow);
    EXPECT_STREQ(lua_tostring(L, -1), "Glow") << "enum values go out as their member names";
    lua_settop(L, 0);
    Define("Shade",
           [](lua_State*) { return LuaRgsHelper::Put<int32_t>(static_cast<int>(LuaRgsHelper::Get<Shade>(1))); });
    EXPECT_EQ(Eval("T.Shade('Dark')"), "1");
    // Blanks around the names are ignored and the values are combined: 1 | 4 = 5.
    EXPECT_EQ(Eval("T.Shade(' Dark , Glow ')"), "5");
    // A number is cut to an integer and taken as it is, without having to match a member.
    EXPECT_EQ(Eval("T.Shade(99.5)"), "99");
    EXPECT_THAT(Eval("select(2, pcall(T.Shade, 'Dakr'))"), StartsWith("[SafeCall] : exception \n"));
    EXPECT_THAT(Eval("select(2, pcall(T.Shade, '99999999999999999999'))"), StartsWith("[SafeCall] : exception \n"))
        << "a numeral past 64 bits is refused, not wrapped";
    lua_pushliteral(L, "Dakr");
    // The tolerant read falls back to the zero value, which is Light. The log count of 1 below
    // belongs to this read, as the strict failures above went to the script instead.
    EXPECT_EQ(LuaRgsHelper::SafeGet<Shade>(1), Shade::Light);
    EXPECT_EQ(log.Count("ConverterE : "), 1);
    EXPECT_FALSE(LuaRgsHelper::IsType<Shade>(1));
    lua_settop(L, 0);

    // A component argument: the component itself or the one on the scene object behind it.
    engine::GameObject* go = engine::GameObject::Create("timed");
    auto* timer = go->AddComponent<quillon::GlobalTimer>();
    // Slots 1 to 3 hold the component, its scene object and that object's transform. Reading any
    // of them as a GlobalTimer* leads to the same component.
    LuaRgsHelper::Put<quillon::GlobalTimer*>(timer);
    LuaRgsHelper::Put<engine::GameObject*>(go);
    LuaRgsHelper::Put<engine::Transform*>(go->transform());
    EXPECT_EQ(LuaRgsHelper::Get<quillon::GlobalTimer*>(1), timer);
    EXPECT_EQ(LuaRgsHelper::Get<quillon::GlobalTimer*>(2), timer);
    EXPECT_EQ(LuaRgsHelper::Get<quillon::GlobalTimer*>(3), timer);
    EXPECT_TRUE(LuaRgsHelper::IsType<quillon::GlobalTimer*>(1));
    EXPECT_FALSE(LuaRgsHelper::IsType<quillon::GlobalTimer*>(2)) << "the check wants the component itself";
    lua_settop(L, 0);
}

TEST_F(LuaRgsHelperTest, ClassReadOfAnotherClassIsAnArgumentError) {
    Define("FontName", [](lua_State*) {
        engine::Font* font = LuaRgsHelper::Get<engine::Font*>(1);
        return LuaRgsHelper::Put(font ? font->name() : std::string("none"));
    });
    engine::GameObject* go = engine::GameObject::Create("not a font");
    LuaToAddonMgr::PushObject(go);
    lua_setglobal(L, "go");
    // An object of an unrelated class raises, so a mix-up does not look like a missing argument.
    // Nil and 5 below stand for no object and read as none without an error.
    const std::string error = Eval("select(2, pcall(T.FontName, go))");
    EXPECT_THAT(error, StartsWith("bad argument #1 ")) << error;
    EXPECT_THAT(error, HasSubstr("(Converter0: Engine.Font expected, got Engine.GameObject)"));
    EXPECT_EQ(Eval("T.FontName(nil)"), "none");
    EXPECT_EQ(Eval("T.FontName(5)"), "none") << "a value that stands for no object reads as none";
    lua_pushnil(L);
    // Nil reads as none but does not pass the type check, so a check cannot replace a test for
    // nil.
    EXPECT_FALSE(LuaRgsHelper::IsType<engine::Font*>(1));
    lua_settop(L, 0);
}

TEST_F(LuaRgsHelperTest, ClassArgumentErrorsNameTheSlotThatWasRead) {
    Define("Font", [](lua_State*) {
        // The first argument names the slot to read next, which lets one function produce errors
        // for different positions.
        const int slot = LuaRgsHelper::Get<int32_t>(1);
        LuaRgsHelper::Get<engine::Font*>(slot);
        return 0;
    });
    LuaToAddonMgr::PushObject(engine::GameObject::Create("not a font"));
    lua_setglobal(L, "go");
    const struct {
        const char* call;
        const char* slot;
    } cases[] = {{"T.Font(2, go)", "#2"}, {"T.Font(3, nil, go)", "#3"}, {"T.Font(-1, go)", "#2"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Eval("select(2, pcall(function() " + std::string(c.call) + " end))"),
                  std::string("eval:1: bad argument ") + c.slot +
                      " to 'Font' (Converter0: Engine.Font expected, got Engine.GameObject)")
            << c.call;
    }
}

TEST_F(LuaRgsHelperTest, ObjectReadsFindScenesObjectsBehindComponents) {
    engine::GameObject* go = engine::GameObject::Create("box");
    // Slots 1 to 4 are the transform, pushed through a base-class pointer, the scene object, an
    // empty table and a bare pointer to the same scene object.
    LuaToAddonMgr::PushObject(static_cast<engine::Object*>(go->transform()));
    LuaToAddonMgr::PushObject(go);
    lua_newtable(L);
    lua_pushlightuserdata(L, go);
    EXPECT_EQ(LuaRgsHelper::GetGameObject(1), go);
    EXPECT_EQ(LuaRgsHelper::GetTransform(2), go->transform());
    EXPECT_EQ(LuaRgsHelper::GetTransform(1), go->transform());
    EXPECT_TRUE(LuaRgsHelper::IsType<engine::Transform*>(1));
    EXPECT_FALSE(LuaRgsHelper::IsType<engine::Transform*>(2)) << "only a transform passes the check";
    EXPECT_EQ(LuaRgsHelper::GetGameObject(3), nullptr);
    // The address is that of a real object, but a light userdata is not an object value to the
    // script, so it reads as none.
    EXPECT_EQ(LuaRgsHelper::GetGameObject(4), nullptr);
    // A scene object passes the check for its base class engine::Object; the table in slot 3 does
    // not.
    EXPECT_TRUE(LuaRgsHelper::IsType(2, engine::Object::StaticType()));
    EXPECT_FALSE(LuaRgsHelper::IsType(3, engine::Object::StaticType()));
    lua_settop(L, 0);
}

}  // namespace
}  // namespace hosttest
