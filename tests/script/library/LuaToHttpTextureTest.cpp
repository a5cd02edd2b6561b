/*
 * Sends scripts through the HttpTexture binding and reads the result back from the C++ widget. The
 * fixture first puts a known picture on the texture, so a refused path shows as that URI left in
 * place and a taken one as a new URI. An empty string from Run means the script raised no error,
 * which is also the answer for a refused path, so refusals are told apart by the URI and the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "WidgetScriptFixture.h"
#include "script/library/LuaToHttpTexture.h"
#include "support/LogCapture.h"
#include "toolkit/Label.h"
#include "ui/HttpTexture.h"

namespace uitest {
namespace {

using quillon::HttpTexture;
using quillon::LuaToHttpTexture;
namespace fs = std::filesystem;

// A texture `h` showing "keep.png" of the data folder, and a label `l`.
class LuaToHttpTextureTest : public WidgetScriptTest {
protected:
    void SetUp() override {
        WidgetScriptTest::SetUp();
        texture = Add<HttpTexture>("h");
        Add<toolkit::Label>("l");
        // Expected URIs are built from the canonical folder because the widget reports resolved
        // paths. fs::canonical throws for a path that does not exist, so the base SetUp must have
        // made the folder by now.
        data = fs::canonical(persistent());
        ASSERT_EQ(Run("h:SetHttpTexture('keep.png')"), "");
        ASSERT_EQ(texture->HttpUri(), (data / "keep.png").string());
    }
    // Lua long brackets take the path literally, so backslashes and quotes need no escaping; a
    // path containing "]]" would end the string early.
    std::string Call(const std::string& path) { return Run("h:SetHttpTexture([[" + path + "]])"); }
    HttpTexture* texture = nullptr;
    fs::path data;
};

TEST_F(LuaToHttpTextureTest, ClassHoldsItsRowsInOrder) {
    ExpectRows("HttpTexture", LuaToHttpTexture::Rows(),
               {"GetClassType", "SetHttpTexture", "SetVisible", "SetPosition", "GetPosition", "SetDrawDepth",
                "SetDrawAlpha", "SetBaseOnWidth", "SetBaseOnHeight"});
    EXPECT_EQ(Eval("E(h.SetHttpTexture, l, 'a.png')"), "invalid arguments to method: HttpTexture:SetHttpTexture");
}

TEST_F(LuaToHttpTextureTest, ScriptPathsStayInsideTheDataFolder) {
    const std::string outside = (root / "elsewhere" / "x.png").string();
    // These cover climbing out, an absolute path elsewhere, and names that lie within the folder
    // but are still refused. "a/../user/x.png" comes to "user/x.png", so a prefix test on the text
    // as written would miss it.
    for (const std::string& refused : {std::string("../x.png"), outside, std::string("bill/x.png"),
                                       std::string("a/../user/x.png"), std::string("prefs.json")}) {
        // A new capture for each path keeps the count of one from including lines logged for
        // earlier paths.
        testsupport::LogCapture log;
        ASSERT_EQ(Call(refused), "") << refused;
        EXPECT_EQ(texture->HttpUri(), (data / "keep.png").string()) << refused;
        EXPECT_EQ(log.Count(refused), 1) << refused << "\n" << log.Dump();
    }
    struct Taken {
        std::string path;
        std::string uri;
    };
    const Taken taken[] = {
        {"pics/x.png", (data / "pics" / "x.png").string()},
        {(persistent() / "y.png").string(), (data / "y.png").string()},
        {"pics/../z.png", (data / "z.png").string()},
        // Remote names are flagged by the widget and never loaded.
        {"HTTP://127.0.0.1/p.png", "HTTP://127.0.0.1/p.png"},
        {"", ""},
    };
    // The cases share one texture and run in order; the state check after the loop depends on the
    // empty path being last.
    for (const Taken& t : taken) {
        ASSERT_EQ(Call(t.path), "") << t.path;
        EXPECT_EQ(texture->HttpUri(), t.uri) << t.path;
    }
    EXPECT_EQ(texture->state(), HttpTexture::State::Done) << "an empty path means no texture";
}

TEST_F(LuaToHttpTextureTest, AnyTrueValueRunsThePixelPerfectStep) {
    // Both values differ from what the pixel-perfect step leaves behind, so the call without a
    // second argument must keep scale 2 and the call with 1 must bring it to 1 and free the
    // aspect.
    texture->transform()->set_localScale({2, 2, 1});
    texture->set_aspect(toolkit::Aspect::BasedOnHeight);
    ASSERT_EQ(Call("a.png"), "");
    EXPECT_EQ(texture->transform()->localScale().x, 2);
    ASSERT_EQ(Run("h:SetHttpTexture('b.png', 1)"), "");
    EXPECT_EQ(texture->transform()->localScale().x, 1);
    EXPECT_EQ(texture->aspect(), toolkit::Aspect::Free);
}

}  // namespace
}  // namespace uitest
