/*
 * Checks the Quillon.CONST table that scripts see: its functions, the device constants and the
 * property protocol of its metatable. The fixture fills in a fake device and then starts the host,
 * and the tests compare what Lua reads with those values or with the C++ globals behind the
 * accessors. Those globals are static and shared by the tests, so TearDown resets them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "HostFixture.h"
#include "app/GameAppVers.h"
#include "app/GameDefine.h"
#include "app/GameGlobal.h"
#include "content/AssetBundleUri.h"
#include "engine/Application.h"
#include "support/LogCapture.h"

namespace hosttest {
namespace {

using quillon::GameGlobal;

// The device the constants are read from is set up before the host starts.
class LuaToQuillonTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        engine::Application::set_persistentDataPath((dir / "data").string());
        quillon::AssetBundleUri::Reset((dir / "no-sdcard").string());
        engine::Screen::SetSize(800, 1280);
        // 326.5 has an exact float form, so its text carries no rounding digits when the constant
        // is compared as a string.
        engine::Screen::set_dpi(326.5f);
        engine::DeviceInfo& d = engine::SystemInfo::device();
        d.deviceName = "tablet";
        // This and graphicsDeviceType are names here but reach scripts as numbers, as the expected
        // table below shows.
        d.deviceType = "Desktop";
        d.deviceUniqueIdentifier = "id-42";
        d.graphicsDeviceID = 7;
        d.graphicsDeviceName = "gpu";
        d.graphicsDeviceType = "Vulkan";
        d.graphicsMultiThreaded = true;
        d.processorCount = 6;
        StartHost();
    }

    void TearDown() override {
        // The tests write into these statics directly or through script setters, and a value left
        // behind would change what the next test reads.
        quillon::GameAppVers::Reset();
        GameGlobal::Reset();
        quillon::GameDefine::Reset();
        engine::Application::Reset();
        quillon::AssetBundleUri::Reset();
        HostTest::TearDown();
    }

    // The entry-point index behind the function `name` of the library.
    intptr_t EntryIndex(const char* name) {
        lua_getglobal(L, "Quillon");
        lua_getfield(L, -1, "CONST");
        lua_getfield(L, -1, name);
        intptr_t index = -1;
        // lua_getupvalue pushes the value only when it exists, so the extra pop belongs inside
        // this branch. The last pop then removes the table, CONST and the field, leaving the stack
        // as it was.
        if (lua_iscfunction(L, -1) && lua_getupvalue(L, -1, 1)) {
            index = reinterpret_cast<intptr_t>(lua_touserdata(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 3);
        return index;
    }
};

TEST_F(LuaToQuillonTest, FunctionsInOrderThenDeviceConstants) {
    const char* functions[] = {"__index",      "__newindex",   "GetNoADS",   "SetNoADS",       "GetIsEEA",
                               "GetIsEditor",  "GetTestADS",   "SetTestADS", "SetFPS",         "GetFPS",
                               "SetL10nName",  "GetOptIP",     "SetOptIP",   "GetSwitchMusic", "SetSwitchMusic",
                               "SetGoldInit",  "SetGoldDaily", "SetGoldAds", "SetDragForce",   "GetDragForce",
                               "GetPrivacyUrl"};
    intptr_t previous = EntryIndex(functions[0]);
    // Rules out the -1 of a failed lookup before the index serves as the base for the rest.
    ASSERT_GT(previous, 0);
    for (size_t i = 1; i < std::size(functions); ++i) {
        const intptr_t index = EntryIndex(functions[i]);
        // Each index must be one above the one before, so inserting, dropping or swapping an entry
        // in the registration order fails here with both names.
        EXPECT_EQ(index, previous + 1) << functions[i] << " is registered right after " << functions[i - 1];
        previous = index;
    }

    // The constant ends in a slash that the path given to the application lacks.
    const std::string dataPath = (dir / "data").string() + "/";
    const struct {
        const char* key;
        std::string expected;
    } constants[] = {
        {"dataPath", "string " + dataPath},
        {"platform", "string Android"},
        {"appSign", "string Pro"},
        {"appMaker", "string Noname"},
        {"ScreenWidth", "number 800"},
        {"ScreenHeight", "number 1280"},
        {"ScreenDpi", "string 326.5"},
        {"GameUseful", "string Recording"},
        {"deviceName", "string tablet"},
        {"deviceType", "number 3"},
        {"DeviceId", "string id-42"},
        {"GLID", "number 7"},
        {"GLName", "string gpu"},
        {"GLType", "number 3"},
        {"GLVendor", "string Quillon"},
        {"GLVendorID", "number 0"},
        {"GLVersion", "string 1.0"},
        {"GLMemorySize", "number 1024"},
        {"GLMultiThreaded", "boolean true"},
        {"GLShaderLevel", "number 50"},
        {"maxTextureSize", "number 4096"},
        {"SystemSoftware", "string Android OS 13 / API-33"},
        {"ProcessorCount", "number 6"},
        {"ProcessorFrequency", "number 2000"},
        {"ProcessorType", "string ARM64"},
        {"MemorySize", "number 4096"},
    };
    for (const auto& c : constants) {
        const std::string v = std::string("Quillon.CONST.") + c.key;
        // The type is part of the compared text because tostring alone would hide it: ScreenWidth
        // must read as number 800, while ScreenDpi must read as string 326.5.
        EXPECT_EQ(Eval("type(" + v + ") .. ' ' .. tostring(" + v + ")"), c.expected) << c.key;
    }
    int count = 0;
    // Each comparison adds 1 or 0, so the sum is the number of names that really hold functions.
    for (const auto& name : functions) count += Eval(std::string("type(Quillon.CONST.") + name + ")") == "function";
    EXPECT_EQ(count, 21);
    // Eval takes an expression, so the counting loop is wrapped in a function called on the spot.
    // 21 functions plus 26 constants make 47, and an extra key left in the table would raise the
    // count.
    EXPECT_EQ(Eval("(function() local n = 0 for _ in pairs(Quillon.CONST) do n = n + 1 end return n end)()"), "47")
        << "21 functions and 26 constants, nothing else";
}

TEST_F(LuaToQuillonTest, SettingsAccessorsReadAndWriteTheGlobals) {
    // The setters run as one chunk, and a script error in any of them stops the test before the
    // globals are compared.
    ASSERT_EQ(Run(R"(
        local c = Quillon.CONST
        c.SetNoADS(1) c.SetTestADS(2) c.SetFPS(30) c.SetOptIP('10.0.0.1') c.SetSwitchMusic(0)
        c.SetGoldInit(100) c.SetGoldDaily(20) c.SetGoldAds(5) c.SetDragForce(9)
        c.SetL10nName('fr_fr')
    )"),
              "");
    EXPECT_EQ(GameGlobal::NoADS, 1);
    EXPECT_EQ(GameGlobal::TestADS, 2);
    EXPECT_EQ(GameGlobal::FPS, 30);
    EXPECT_EQ(GameGlobal::OptIP, "10.0.0.1");
    EXPECT_EQ(GameGlobal::SwitchMusic, 0);
    EXPECT_EQ(quillon::GameDefine::CoinsInit(), 100);
    EXPECT_EQ(quillon::GameDefine::CoinsDaily(), 20);
    EXPECT_EQ(quillon::GameDefine::CoinsAds(), 5);
    // The table has a getter for this value but no setter, so it is set from C++.
    GameGlobal::IsEEA = 1;
    // table.concat accepts only strings and numbers, so a getter that returned nil or a boolean
    // would raise an error instead of passing unnoticed. The drag force has no C++ check above and
    // is confirmed here as the final 9.
    EXPECT_EQ(Eval("table.concat({Quillon.CONST.GetNoADS(), Quillon.CONST.GetIsEEA(), Quillon.CONST.GetIsEditor(), "
                   "Quillon.CONST.GetTestADS(), Quillon.CONST.GetFPS(), Quillon.CONST.GetOptIP(), "
                   "Quillon.CONST.GetSwitchMusic(), Quillon.CONST.GetDragForce()}, ',')"),
              "1,1,0,2,30,10.0.0.1,0,9");
}

TEST_F(LuaToQuillonTest, PrivacyUrlReadsTheRouteEntry) {
    // Asked before the table is filled, the function answers nil rather than raising an error.
    EXPECT_EQ(Eval("Quillon.CONST.GetPrivacyUrl('privacy')"), "nil") << "no route table";
    // One entry of each kind: text comes back unchanged, the number 5 reads as 5, and a null entry
    // gives nil just as an absent key does.
    quillon::GameAppVers::mRouteCfg = {{"privacy", "https://example.invalid/p"}, {"count", 5}, {"none", nullptr}};
    EXPECT_EQ(Eval("Quillon.CONST.GetPrivacyUrl('privacy')"), "https://example.invalid/p");
    EXPECT_EQ(Eval("Quillon.CONST.GetPrivacyUrl('count')"), "5");
    EXPECT_EQ(Eval("Quillon.CONST.GetPrivacyUrl('missing')"), "nil");
    EXPECT_EQ(Eval("Quillon.CONST.GetPrivacyUrl('none')"), "nil");
    EXPECT_EQ(Eval("Quillon.CONST.GetPrivacyUrl()"), "nil");
}

TEST_F(LuaToQuillonTest, PropertyProtocolThroughTheMetatable) {
    testsupport::LogCapture log;
    // A property is a table holding a getter and a setter. The proxy has CONST as its metatable,
    // so reading or writing a key it lacks goes to __index or __newindex there; level = 7
    // therefore calls the setter, which puts 7 in stored.
    ASSERT_EQ(Run(R"(
        stored = 0
        Quillon.CONST.level = { function(t) return 'lv' .. stored end, function(t, k, v) stored = v end }
        proxy = setmetatable({}, Quillon.CONST)
        proxy.level = 7
        proxy.platform = 'ios'
        proxy.nothing = 1
    )"),
              "");
    EXPECT_EQ(Eval("stored"), "7");
    // The getter joins its prefix to the stored 7, which shows that the read went through the
    // function and not to a field of the proxy.
    EXPECT_EQ(Eval("proxy.level"), "lv7");
    EXPECT_EQ(Eval("proxy.platform"), "nil") << "plain constants are read from Quillon.CONST itself";
    // Rejected writes must not fall back to a raw store. A key stored in the proxy would bypass
    // the metatable on later accesses.
    EXPECT_EQ(Eval("rawget(proxy, 'platform') == nil and rawget(proxy, 'nothing') == nil"), "true");
    EXPECT_EQ(Eval("Quillon.CONST.platform"), "Android");
    EXPECT_EQ(log.Count("write to Quillon constant : platform"), 1) << log.Dump();
    EXPECT_EQ(log.Count("bad Quillon property name : nothing"), 1) << log.Dump();

    // Called directly on a table without a metatable, both handlers log and return without an
    // error, one message for the read and one for the write.
    EXPECT_EQ(Eval("Quillon.CONST.__index({}, 'level')"), "nil");
    EXPECT_EQ(Run("Quillon.CONST.__newindex({}, 'level', 1)"), "");
    EXPECT_EQ(log.Count("failed get Quillon metatable"), 2) << log.Dump();
    // The setter did not run for the refused write, so the value from the first chunk is still
    // there.
    EXPECT_EQ(Eval("stored"), "7");
}

}  // namespace
}  // namespace hosttest
