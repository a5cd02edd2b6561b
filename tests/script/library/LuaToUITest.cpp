/*
 * Exercises the script library `ui`: frames, the frame stack, events, point conversion and screen
 * shots. Scripts run as text while the tests look at the C++ side, such as the frame registry, the
 * object tree, camera state and files on disk. A frame is followed from copying its source,
 * through its entry in the `ui` table, to its deferred destruction. The snapshot tests add a
 * render handler, since mask and layers differ only while the picture is taken. J counts results,
 * which keeps no result and a nil result apart.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "UiScriptFixture.h"
#include "engine/Camera.h"
#include "engine/ImageDecoder.h"
#include "engine/ObjectTemplate.h"
#include "engine/RenderTexture.h"
#include "script/library/LuaToUI.h"
#include "support/LogCapture.h"
#include "toolkit/Camera.h"
#include "ui/LuaCSFrame.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using quillon::LuaCSFrame;
using quillon::LuaToUI;
using quillon::OrlUI2DParent;
using ::testing::HasSubstr;

class LuaToUITest : public UiScriptTest {
protected:
    void SetUp() override {
        UiScriptTest::SetUp();
        // The stack is static and outlives a test, so names left by an earlier one could be popped
        // here.
        LuaToUI::mFrameStack.clear();
    }
    // An inactive scene object carrying a frame binding of the test module, as scripts
    // keep a frame's source in the scene.
    GameObject* LiveSource(const char* name) {
        GameObject* go = GameObject::Create(name);
        // The object is switched off before the binding is added, so the binding does not wake
        // here; the load is later seen for the copy alone.
        go->SetActive(false);
        go->AddComponent<LuaCSFrame>()->m_addon = "frame";
        GameObject::Create("Body", go);
        return go;
    }
};

TEST_F(LuaToUITest, LibraryHoldsItsFunctionsInOrder) {
    std::vector<std::string> names;
    for (const auto& f : LuaToUI::Functions()) names.emplace_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"CreateFrame", "DestroyFrame", "GetUIParent", "SendUIEvent",
                                               "PushFrameStack", "PopFrameStack", "WorldToScreenPoint",
                                               "ScreenToWorldPoint", "GetTouchPos", "GetLastTouchPos",
                                               "ScreenSnapshot"}));
    // The list above comes from the C++ table; this checks that the names can be reached from
    // script too.
    for (const std::string& n : names) EXPECT_EQ(Eval("type(ui." + n + ")"), "function") << n;
    Global("root", ui);
    EXPECT_EQ(Eval("ui.GetUIParent() == root"), "true");
    // Without a canvas the call still gives one result, nil, rather than none.
    OrlUI2DParent::ParentCanvas.reset();
    EXPECT_EQ(Eval("J(ui.GetUIParent())"), "1:nil");
}

TEST_F(LuaToUITest, CreateFrameCopiesALiveObjectOrATemplateAndKeepsTheSelfTableInUi) {
    GameObject* source = LiveSource("Src");
    Global("src", source);
    Global("tpl", FrameTemplate());
    // This template differs from `tpl`, so getting A's table back for it below shows that an open
    // frame wins over the source passed.
    Global("other", FrameTemplate("silent"));
    Global("plain", Template(R"({"name": "Plain"})"));
    const char* usage = "Usage: CreateFrame(\"name\", \"prefab\")";
    struct Case {
        const char* expr;
        const char* expected;
    };
    // Exactly two arguments are wanted: one or three give the usage text. A second argument that
    // is no object, even the name of a global such as 'tpl', gives nil. So does an object without
    // a frame binding, which also leaves no entry in `ui`.
    const Case cases[] = {
        {"E(ui.CreateFrame, 'x')", usage},
        {"E(ui.CreateFrame, 'x', tpl, 1)", usage},
        {"J(ui.CreateFrame('x', 3))", "1:nil"},
        {"J(ui.CreateFrame('x', 'tpl'))", "1:nil"},
        {"J(ui.CreateFrame('P', plain))", "1:nil"},
        {"type(ui.P)", "nil"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;

    // A live inactive object: the copy wakes as frame "A", the original stays as it was.
    ASSERT_EQ(Run("a = ui.CreateFrame('A', src)"), "");
    EXPECT_EQ(Eval("type(a)"), "table");
    // The returned table, the entry in `ui` and the table the module kept on loading are one and
    // the same; rawequal keeps metamethods out of the comparison.
    EXPECT_EQ(Eval("rawequal(ui.A, a) and rawequal(a, frame.loaded)"), "true");
    EXPECT_EQ(Eval("a.gameObject.GO_parent == ui.GetUIParent()"), "true");
    LuaCSFrame* frameA = OrlUI2DParent::GetLuaCSFrame("A");
    ASSERT_NE(frameA, nullptr);
    // A different object with the same single child shows that a copy was made. The checks on the
    // source further down show that it was neither woken, renamed nor moved.
    EXPECT_NE(frameA->gameObject(), source);
    EXPECT_TRUE(frameA->gameObject()->activeSelf());
    EXPECT_TRUE(frameA->BACKGROUND());
    EXPECT_EQ(frameA->transform()->childCount(), 1);
    EXPECT_FALSE(source->activeSelf());
    EXPECT_EQ(source->name(), "Src");
    EXPECT_EQ(source->transform()->parent(), nullptr);
    EXPECT_EQ(source->GetComponent<LuaCSFrame>()->m_ref_self, -2);
    // One load, under the new frame's name: the source's own binding did not run.
    EXPECT_EQ(calls, (std::vector<std::string>{"load:A"}));

    // An object template does the same; a second call of an open name gives its table.
    ASSERT_EQ(Run("b = ui.CreateFrame('B', tpl)"), "");
    EXPECT_EQ(Eval("type(b) == 'table' and rawequal(ui.B, b)"), "true");
    // Both calls pass a source other than the one the frame was made from, and still get the
    // existing table.
    EXPECT_EQ(Eval("rawequal(ui.CreateFrame('A', other), a)"), "true");
    EXPECT_EQ(Eval("rawequal(ui.CreateFrame('B', src), b)"), "true");
    // The empty name: a frame and its table, but no entry in ui.
    EXPECT_EQ(Eval("type(ui.CreateFrame('', tpl))"), "table");
    // rawget looks at the table alone, so an index metamethod can't blur whether the entry is
    // there.
    EXPECT_EQ(Eval("rawget(ui, '')"), "nil");
    EXPECT_NE(OrlUI2DParent::GetLuaCSFrame(""), nullptr);
    // A number names the frame by its text.
    EXPECT_EQ(Eval("type(ui.CreateFrame(12, tpl))"), "table");
    EXPECT_EQ(Eval("type(ui['12'])"), "table");
    EXPECT_NE(OrlUI2DParent::GetLuaCSFrame("12"), nullptr);
}

TEST_F(LuaToUITest, DestroyFrameAndTheSweepClearTheEntryWithTheObject) {
    Global("tpl", FrameTemplate());
    ASSERT_EQ(Run("ui.CreateFrame('A', tpl) ui.CreateFrame('B', tpl)"), "");
    LuaCSFrame* a = OrlUI2DParent::GetLuaCSFrame("A");
    // The binding gives the test a way to see that DestroyFrame cuts off events before the object
    // is gone.
    OrlUI2DParent::BindEventAndFrame("E", a);
    EXPECT_EQ(Eval("E(ui.DestroyFrame)"), "Usage: DestroyFrame(\"frameName\")");
    EXPECT_EQ(Eval("E(ui.DestroyFrame, 'A', 1)"), "Usage: DestroyFrame(\"frameName\")");
    // An unknown name and nil pass quietly, while a wrong number of arguments raises the usage
    // text.
    EXPECT_EQ(Run("ui.DestroyFrame('nobody') ui.DestroyFrame(nil)"), "");
    EXPECT_EQ(Run("ui.DestroyFrame('A')"), "");
    EXPECT_EQ(OrlUI2DParent::GetLuaCSFrame("A"), nullptr);
    calls.clear();
    OrlUI2DParent::CallOnEvent("E");
    EXPECT_TRUE(calls.empty()) << "unbound at once";
    EXPECT_EQ(Eval("type(ui.A)"), "table") << "the entry goes with the object";
    // Destruction waits for the frame to run, so the entry is still a table before this call and
    // nil after it.
    Frame();
    EXPECT_EQ(Eval("type(ui.A)"), "nil");
    EXPECT_EQ(Eval("type(ui.B)"), "table");

    // The background sweep destroys a frame hidden more than 15 s ago the same way.
    quillon::qv_gameware::SetDeviceClock(kNow + 16);
    OrlUI2DParent::gc();
    Frame();
    EXPECT_EQ(Eval("type(ui.B)"), "nil");
}

TEST_F(LuaToUITest, TheFrameStackAndUiEvents) {
    // The empty name and the missing one are not pushed, so three pops give B, A and then nil from
    // the empty stack.
    ASSERT_EQ(Run("ui.PushFrameStack('A') ui.PushFrameStack('B') ui.PushFrameStack('') ui.PushFrameStack()"), "");
    EXPECT_EQ(Eval("J(ui.PopFrameStack(), ui.PopFrameStack(), ui.PopFrameStack())"), "3:B|A|nil");
    ASSERT_EQ(Run("ui.PushFrameStack(7)"), "");
    EXPECT_EQ(Eval("J(ui.PopFrameStack())"), "1:7");

    LuaCSFrame* a = Open("A");
    LuaCSFrame* b = Open("B");
    // Both frames listen to the same event, and the expected calls follow the order of binding, A
    // before B.
    OrlUI2DParent::BindEventAndFrame("E", a);
    OrlUI2DParent::BindEventAndFrame("E", b);
    calls.clear();
    EXPECT_EQ(Run("ui.SendUIEvent('E') ui.SendUIEvent('nobody')"), "");
    EXPECT_EQ(calls, (std::vector<std::string>{"A:E", "B:E"})) << "no further arguments";
    // An event that nobody listens to is no error, but a missing name or a table in its place is.
    EXPECT_THAT(Eval("E(ui.SendUIEvent)"), HasSubstr("[SafeCall] : exception"));
    EXPECT_THAT(Eval("E(ui.SendUIEvent, {})"), HasSubstr("[SafeCall] : exception"));
}

TEST_F(LuaToUITest, PointsConvertThroughTheUiCameraAndTheTouchIsReadDuringInput) {
    ASSERT_EQ(Run("p = Vector3(10, -20, 0)"), "");
    // Without a camera the calls give no result at all, not even nil. The camera is put back right
    // after, as the conversions below need it.
    OrlUI2DParent::UICamera.reset();
    EXPECT_EQ(Eval("J(ui.WorldToScreenPoint(p))"), "0:");
    EXPECT_EQ(Eval("J(ui.ScreenToWorldPoint(p))"), "0:");
    OrlUI2DParent::UICamera = camera;
    EXPECT_EQ(Eval("select('#', ui.WorldToScreenPoint(p))"), "1");
    EXPECT_EQ(Eval("getmetatable(ui.WorldToScreenPoint(p)) == getmetatable(Vector3())"), "true");
    ASSERT_EQ(Run("s = ui.WorldToScreenPoint(p) w = ui.ScreenToWorldPoint(s)"), "");
    // Going to the screen and back must return the same point, within rounding.
    for (const char* axis : {"x", "y", "z"}) {
        EXPECT_EQ(Eval(std::string("math.abs(w.") + axis + " - p." + axis + ") < 1e-4"), "true") << axis;
    }
    // A round trip would also pass if both directions shared one mistake, so x is compared with
    // the engine camera's own answer.
    const engine::Vector3 expected = engineCamera->WorldToScreenPoint({10, -20, 0});
    EXPECT_EQ(Eval("math.abs(s.x - " + std::to_string(expected.x) + ") < 1e-3"), "true");

    // No touch is being handled at this point, so both calls return nothing.
    EXPECT_EQ(Eval("J(ui.GetTouchPos())"), "0:");
    EXPECT_EQ(Eval("J(ui.GetLastTouchPos())"), "0:");
    // UiAt turns the screen point into UI units, so that the button lies under the touch made
    // below.
    const engine::Vector2 at = UiAt(100, 200);
    Global("button", Button("Button", 100, 100, at.x, at.y)->gameObject());
    // The positions can be read only while input is handled, so the click handler stores them in
    // `seen` for the test to compare afterwards.
    ASSERT_EQ(Run("button:GO_SetScript('OnClick', function(o) seen = V(ui.GetTouchPos()) .. '/' .. "
                  "V(ui.GetLastTouchPos()) end)"),
              "");
    engine::Input::PressTouch(0, {100, 200});
    engine::Input::ReleaseTouch(0);
    // The click is handled while these frames run; `seen` has no value before.
    Step(2);
    EXPECT_EQ(Eval("seen"), "100,200/100,200");
    EXPECT_EQ(Eval("select('#', ui.GetTouchPos())"), "0");
}

// A 100 × 50 widget, and what each render saw of the camera and the widget's layer.
class ScreenSnapshotTest : public LuaToUITest {
protected:
    void SetUp() override {
        LuaToUITest::SetUp();
        widget = Button("Shot", 100, 50, 0, 0);
        Global("shot", widget->gameObject());
        Global("cam", engineCamera);
        Global("elsewhere", engine::GameObject::Create("NoCamera"));
        // Mask, layers and target are put back before ScreenSnapshot returns, so the values in use
        // are caught here, during the render. The handler captures `this` and so must not outlive
        // the fixture.
        hook = engine::Camera::AddRenderHandler([this](engine::Camera& c) {
            seenMask = c.cullingMask();
            seenLayer = widget->gameObject()->layer();
            seenTarget = c.targetTexture() != nullptr;
        });
    }
    void TearDown() override {
        // Removed before the base tears down, so that no later render calls a handler whose widget
        // is gone.
        engine::Camera::RemoveRenderHandler(hook);
        LuaToUITest::TearDown();
    }
    // Returns the file's full content as bytes, since the decoder needs more than the first few
    // that tell the format.
    std::vector<uint8_t> Head(const fs::path& file) {
        std::vector<uint8_t> bytes;
        const std::string text = contenttest::ReadText(file);
        bytes.assign(text.begin(), text.end());
        return bytes;
    }
    // Every file under the data folder and beside it.
    std::vector<std::string> Files() {
        std::vector<std::string> out;
        // Walking from `root` rather than from the data folder also catches files that climb out
        // of it through '..'.
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
        }
        return out;
    }

    toolkit::Sprite* widget = nullptr;
    int hook = 0;
    int seenMask = 0;
    // -1 is no layer, so a shot that never rendered can't look like a pass.
    int seenLayer = -1;
    bool seenTarget = false;
};

TEST_F(ScreenSnapshotTest, WritesTheWidgetsRectangleAsJpegOrPngCutAtTheView) {
    struct Case {
        const char* call;
        float x;  // where the widget's centre sits, UI units
        const char* results;
        const char* file;  // under the data folder, "" for none
        bool jpeg;
        int width, height;
    };
    const std::string inData = (persistent() / "abs" / "in.png").string();
    // The ending picks the format: .JPG gives JPEG even in capitals, while .png and no ending give
    // PNG. At x = -330 the widget spans -380 to -280, and 80 of its 100 units are in view, which
    // puts the view's left edge at -360. At -1000 nothing is left and no file is written. A camera
    // passed as nil is not the same as none passed: it gives no result, as does an object without
    // a camera.
    const Case cases[] = {
        {"ui.ScreenSnapshot(shot, 'a/b.JPG')", 0, "2:100|50", "a/b.JPG", true, 100, 50},
        {"ui.ScreenSnapshot(shot, 'a/b.png', true)", 0, "2:100|50", "a/b.png", false, 100, 50},
        {"ui.ScreenSnapshot(shot, 'a/b')", 0, "2:100|50", "a/b", false, 100, 50},
        {"ui.ScreenSnapshot(shot, 'left.png')", -330, "2:80|50", "left.png", false, 80, 50},
        {"ui.ScreenSnapshot(shot, 'off.png')", -1000, "0:", "", false, 0, 0},
        {"ui.ScreenSnapshot(shot, 'nil.png', false, false, nil)", 0, "0:", "", false, 0, 0},
        {"ui.ScreenSnapshot(shot, 'nocam.png', false, false, elsewhere)", 0, "0:", "", false, 0, 0},
        {"ui.ScreenSnapshot(shot, 'cam.png', false, false, cam)", 0, "2:100|50", "cam.png", false, 100, 50},
        {"ui.ScreenSnapshot(nil, 'x.png')", 0, "0:", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        widget->transform()->set_localPosition({c.x, 0, 0});
        EXPECT_EQ(Eval(std::string("J(") + c.call + ")"), c.results) << c.call;
        // Calls without a result have no file to open; two of those names are checked for absence
        // after the loop.
        if (!*c.file) continue;
        const fs::path file = persistent() / c.file;
        ASSERT_TRUE(fs::exists(file)) << c.call;
        const std::vector<uint8_t> bytes = Head(file);
        EXPECT_EQ(c.jpeg, engine::ImageDecoder::IsJpeg(bytes)) << c.call;
        EXPECT_EQ(!c.jpeg, engine::ImageDecoder::IsPng(bytes)) << c.call;
        engine::ImageDecoder::Image image;
        std::string error;
        // Decoding the file shows that the picture really has the size told to the script, not
        // just the right signature.
        ASSERT_TRUE(engine::ImageDecoder::Decode(bytes, image, error)) << error;
        EXPECT_EQ(image.width, static_cast<uint32_t>(c.width)) << c.call;
        EXPECT_EQ(image.height, static_cast<uint32_t>(c.height)) << c.call;
    }
    EXPECT_FALSE(fs::exists(persistent() / "off.png"));
    EXPECT_FALSE(fs::exists(persistent() / "nil.png"));
    // An absolute path in the data folder is a path like another.
    widget->transform()->set_localPosition({0, 0, 0});
    EXPECT_EQ(Eval("J(ui.ScreenSnapshot(shot, '" + inData + "'))"), "2:100|50");
    EXPECT_TRUE(fs::exists(inData));
    // Off-screen and camera-less shots count too: a temporary texture taken on their way must have
    // been given back.
    EXPECT_EQ(engine::RenderTexture::temporaryCount(), 0);

    // Without a UI camera the default camera is the entry point's script error.
    OrlUI2DParent::UICamera.reset();
    EXPECT_THAT(Eval("E(ui.ScreenSnapshot, shot, 'x.png')"), HasSubstr("[SafeCall] : exception"));
}

TEST_F(ScreenSnapshotTest, RefusedPathsAreAScriptErrorAfterTheRenderAndWriteNothing) {
    const std::vector<std::string> before = Files();
    // The paths are empty, absolute, climb out of the folder, hold a backslash, or use a folder or
    // file name that is refused. The four backslashes become two in the script text and one in the
    // Lua string, which reads a\b.png.
    for (const char* path : {"", "/x.png", "../x.png", "a\\\\b.png", "bill/x.png", "a/../user/x.png", "prefs.json"}) {
        const int renders = engineCamera->renderCount();
        EXPECT_EQ(Eval(std::string("E(ui.ScreenSnapshot, shot, '") + path + "')"), "ScreenSnapshot: bad file path")
            << path;
        // One more render per attempt pins the order: the picture is taken first and the path is
        // judged afterwards.
        EXPECT_EQ(engineCamera->renderCount(), renders + 1) << path;
    }
    EXPECT_EQ(Eval("E(ui.ScreenSnapshot, shot)"), "ScreenSnapshot: bad file path");
    EXPECT_EQ(Files(), before);
    // This path lies outside `root`, where the listing above can't see it.
    EXPECT_FALSE(fs::exists("/x.png"));
    EXPECT_EQ(engine::RenderTexture::temporaryCount(), 0);
}

TEST_F(ScreenSnapshotTest, PanelOnlyRendersThePanelAloneAndPutsMaskAndLayersBackOnEveryPath) {
    // Mask 0x0F covers layers 0 to 3, so widget and panel on layer 3 are drawn normally. The shot
    // uses layer 11 and mask 1 << 11 = 2048, which differ from these, so a value that is not put
    // back is noticed.
    widget->gameObject()->set_layer(3);
    panel->gameObject()->set_layer(3);
    engineCamera->set_cullingMask(0x0F);
    // A file where the folder should be makes the write fail after the render.
    contenttest::WriteText(persistent() / "blocked", "file");
    struct Case {
        const char* path;
        const char* results;
    };
    // One shot succeeds and the other fails on writing; the checks on restored state are the same
    // for both.
    for (const Case& c : {Case{"panel.png", "2:100|50"}, Case{"blocked/x.png", "error"}}) {
        // Cleared so that the second case can't pass on what the first render left.
        seenMask = 0;
        seenLayer = -1;
        const std::string got = Eval(std::string("J(ui.ScreenSnapshot(shot, '") + c.path + "', false, true))");
        if (std::string(c.results) == "error") {
            // Eval gives the error's text in place of results. Only its prefix is fixed here; the
            // rest of the message is left open.
            EXPECT_THAT(got, HasSubstr("ScreenSnapshot: ")) << c.path;
        } else {
            EXPECT_EQ(got, c.results) << c.path;
        }
        // Seen during the render: the mask lets layer 11 through alone, and the widget had been
        // moved there.
        EXPECT_EQ(seenMask, 1 << 11) << c.path;
        EXPECT_EQ(seenLayer, 11) << c.path;
        EXPECT_TRUE(seenTarget) << c.path;
        // From here on the state after the call: mask and layers as set above, no target left on
        // the camera, and no texture still active or on loan.
        EXPECT_EQ(engineCamera->cullingMask(), 0x0F) << c.path;
        EXPECT_EQ(widget->gameObject()->layer(), 3) << c.path;
        EXPECT_EQ(panel->gameObject()->layer(), 3) << c.path;
        EXPECT_EQ(engineCamera->targetTexture(), nullptr) << c.path;
        EXPECT_EQ(engine::RenderTexture::active.get(), nullptr) << c.path;
        EXPECT_EQ(engine::RenderTexture::temporaryCount(), 0) << c.path;
    }
    EXPECT_TRUE(fs::exists(persistent() / "panel.png"));
    EXPECT_FALSE(fs::exists(persistent() / "blocked" / "x.png"));

    // A target with neither a panel nor a widget in one gives nothing, and changes nothing.
    Global("bare", engine::GameObject::Create("Bare"));
    EXPECT_EQ(Eval("J(ui.ScreenSnapshot(bare, 'bare.png', false, true))"), "0:");
    EXPECT_EQ(engineCamera->cullingMask(), 0x0F);
}

}  // namespace
}  // namespace uitest
