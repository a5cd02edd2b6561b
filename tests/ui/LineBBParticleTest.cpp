// The line particle and frame-sheet stepping on small templates over the sample's
// 4 × 2 sheet material: the frame orders by loop type, random frames, a material without
// the sheet properties, redraws, growth and clearing.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "content/PrefabPoolExtensions.h"
#include "support/BoardScope.h"
#include "ui/LineBBParticle.h"
#include "ui/ParticleKFAnimation.h"

namespace {

using quillon::LineBBParticle;
using quillon::ParticleKFAnimation;
using quillon::PrefabPoolExtensions;

// Four columns by two rows make eight frames, with indices 0 to 7.
constexpr const char* kSheet = "addons/briskos/mat/LightningTrail";

// Writes small prefab and material files into the test resources and spawns them through the
// prefab pool, so the components are configured from JSON as they would be from real assets.
class LineBBParticleTest : public testsupport::BoardScope {
protected:
    // Creates missing folders and replaces an existing file. The stream is a temporary, closed at
    // the end of its statement, so the text is on disk before a test spawns from it.
    void Write(const std::string& name, const std::string& text) {
        const std::filesystem::path file = resources() / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::trunc) << text;
    }
    // A template "addons/test/<name>" of a sprite renderer with `material` and a frame-sheet animation.
    std::string Sheet(const std::string& name, const std::string& loopType, const std::string& material = kSheet) {
        Write("addons/test/" + name + ".prefab",
              R"({"name": ")" + name + R"(", "components": [{"type": "Engine.SpriteRenderer", "sharedMaterial": {"asset": ")" +
                  material + R"("}}, {"type": "Quillon.ParticleKFAnimation", "loopType": ")" + loopType + R"("}]})");
        return "addons/test/" + name;
    }
    // `extra` is pasted directly after the component's type, so unless empty it has to start with
    // a comma, as in `, "extendTime": 0.5`.
    std::string Line(const std::string& name, const std::string& extra, const std::string& material = kSheet) {
        Write("addons/test/" + name + ".prefab",
              R"({"name": ")" + name + R"(", "components": [{"type": "Engine.LineRenderer", "sharedMaterial": {"asset": ")" +
                  material + R"("}}, {"type": "Quillon.LineBBParticle")" + extra + "}]}");
        return "addons/test/" + name;
    }
    template <class T>
    T* Spawn(const std::string& file) {
        engine::GameObject* go = PrefabPoolExtensions::SpawnGameObject(nullptr, file);
        // An ASSERT cannot be used in a function that returns a value, so a failed spawn is
        // reported here and null goes back for the caller to assert on.
        EXPECT_NE(go, nullptr) << file << "\n" << log.Dump();
        return go ? go->GetComponent<T>() : nullptr;
    }
    // The frame on show is read from the material's `_Index` property.
    static int Index(engine::Renderer* r) { return r->material()->GetInt("_Index"); }
};

TEST_F(LineBBParticleTest, FrameSheetsStepByLoopTypeOnRealTime) {
    struct Case {
        std::string loop;
        std::vector<int> frames;  // one every half second
    };
    const Case cases[] = {
        {"Loop", {0, 1, 2, 3, 4, 5, 6, 7, 0, 1}},
        {"PingPong", {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2}},
        {"Once", {0, 1, 2, 3, 4, 5, 6, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        ParticleKFAnimation* anim = Spawn<ParticleKFAnimation>(Sheet("Sheet" + c.loop, c.loop));
        ASSERT_NE(anim, nullptr);
        ASSERT_NE(anim->mRenderer.get(), nullptr) << log.Dump();
        EXPECT_EQ(anim->mFrameMaxIndex, 7);
        // The first entry is the frame shown on spawning, before time has passed. After that, 30
        // frames at 60 a second make one half-second step.
        std::vector<int> seen{Index(anim->mRenderer.get())};
        while (seen.size() < c.frames.size()) {
            Frames(30);
            seen.push_back(Index(anim->mRenderer.get()));
        }
        // The orders differ after index 7: Loop goes back to 0, PingPong turns round without
        // showing an end frame twice, and Once stays at 7.
        EXPECT_EQ(seen, c.frames) << c.loop;
    }

    // The line steps its sheet the same way.
    LineBBParticle* line = Spawn<LineBBParticle>(Line("SeqLine", R"(, "uvAnimType": "SeqAnim", "loopType": "Loop")"));
    ASSERT_NE(line, nullptr);
    // Nine steps from frame 0 over eight frames wrap round once: 9 mod 8 = 1.
    Frames(30 * 9);
    EXPECT_EQ(Index(line->mLineRenderer.get()), 1);
}

TEST_F(LineBBParticleTest, RandomFramesNeverShowTheLast) {
    Write("addons/test/one.mat",
          R"({"shader": "Unlit/Transparent Colored", "properties": {"_SizeX": 1, "_SizeY": 1, "_Index": 5, "_MainTex": {"texture": null}}})");
    ParticleKFAnimation* single = Spawn<ParticleKFAnimation>(Sheet("RandOne", "RandFrame", "addons/test/one"));
    ASSERT_NE(single, nullptr);
    // A sheet of one frame leaves no range to draw from. The result must be 0, replacing the 5
    // stored in the material.
    EXPECT_EQ(Index(single->mRenderer.get()), 0);

    const std::string file = Sheet("Rand", "RandFrame");
    std::set<int> shown;
    // The frame is drawn on spawning, so each instance gives one sample. With even draws over
    // seven frames, the chance that 60 samples miss one of them is below 1 in 1000.
    for (int i = 0; i < 60; ++i) {
        ParticleKFAnimation* anim = Spawn<ParticleKFAnimation>(file);
        ASSERT_NE(anim, nullptr);
        shown.insert(Index(anim->mRenderer.get()));
    }
    Frames(60);
    // The upper end of the draw is the last index, 7, and is excluded.
    EXPECT_EQ(shown, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(LineBBParticleTest, AMaterialWithoutTheSheetPropertiesDisablesTheLine) {
    // The sheet size is there but `_Index` is not, so the line cannot step its frames and must
    // refuse the material.
    Write("addons/test/plain.mat", R"({"shader": "Unlit/Transparent Colored", "properties": {"_SizeX": 4, "_SizeY": 2}})");
    LineBBParticle* line = Spawn<LineBBParticle>(Line("BadLine", "", "addons/test/plain"));
    ASSERT_NE(line, nullptr);
    // Fetched from the object, because the line's own renderer reference is null after the
    // refusal.
    engine::LineRenderer* renderer = line->gameObject()->GetComponent<engine::LineRenderer>();
    EXPECT_EQ(line->mLineRenderer.get(), nullptr);
    // Woken where the pool makes its instances.
    EXPECT_EQ(log.Count("[LineBBParticle]检测到非法Shader!GameObject路径: /PrefabManager/ObjectsPool/BadLine|材质: plain"),
              1)
        << log.Dump();
    // With these ends a working line would draw points on the next frame; the disabled one must
    // leave the renderer empty.
    line->mStartPos = {0, 0, 0};
    line->mEndPos = {1, 0, 0};
    Frames(5);
    EXPECT_EQ(renderer->positionCount(), 0);
    // Counted again after five frames, to show that the message is logged once and not on every
    // frame.
    EXPECT_EQ(log.Count("检测到非法Shader"), 1);
}

TEST_F(LineBBParticleTest, TheLineRedrawsWhenItsEndsOrSegmentsChange) {
    LineBBParticle* line = Spawn<LineBBParticle>(Line("Plain", ""));
    ASSERT_NE(line, nullptr);
    engine::LineRenderer* r = line->mLineRenderer.get();
    ASSERT_NE(r, nullptr) << log.Dump();
    line->mStartPos = {-0.5f, 0.2f, 0};
    line->mEndPos = {0.5f, 0.2f, 0};
    Frames(1);
    // Two segments by default make three points, the middle one halfway between the ends. The
    // object itself is moved to that midpoint as well.
    ASSERT_EQ(r->positionCount(), 3);
    EXPECT_EQ(r->GetPosition(1), (engine::Vector3{0, 0.2f, 0}));
    EXPECT_EQ(line->transform()->position(), (engine::Vector3{0, 0.2f, 0}));

    const engine::Vector3 mark{9, 9, 9};
    // A point no redraw would produce: if it survives, the line has not been drawn again.
    r->SetPosition(1, mark);
    Frames(3);
    EXPECT_EQ(r->GetPosition(1), mark) << "ends that stay cause no redraw";
    // Four segments make five points, so the midpoint moves from index 1 to index 2 and the
    // planted mark is gone.
    line->mSegment = 4;
    Frames(1);
    ASSERT_EQ(r->positionCount(), 5);
    EXPECT_EQ(r->GetPosition(2), (engine::Vector3{0, 0.2f, 0}));
    line->mEndPos = {0.5f, 0.6f, 0};
    Frames(1);
    EXPECT_NEAR((r->GetPosition(4) - line->mEndPos).magnitude(), 0, 1e-6f);

    // Clear empties the renderer at once and also resets the end point, which would otherwise
    // still describe the old line.
    line->Clear();
    EXPECT_EQ(r->positionCount(), 0);
    EXPECT_EQ(line->mEndPos, engine::Vector3::zero());
}

TEST_F(LineBBParticleTest, AGrowingLineReachesFullLengthByItsExtendTime) {
    LineBBParticle* line = Spawn<LineBBParticle>(Line("Grow", R"(, "extendTime": 0.5)"));
    ASSERT_NE(line, nullptr);
    engine::LineRenderer* r = line->mLineRenderer.get();
    line->mStartPos = {0, 0, 0};
    line->mEndPos = {1, 0, 0};
    Frames(1);
    ASSERT_EQ(r->positionCount(), 3);
    EXPECT_EQ(r->GetPosition(2), engine::Vector3::zero()) << "the first frame draws no length";
    // The first frame counts as time 0. Fifteen more are 0.25 s of the 0.5 s extend time, so the
    // tip is at half the length; the next fifteen complete it.
    Frames(15);
    EXPECT_NEAR(r->GetPosition(2).x, 0.5f, 1e-4f);
    Frames(15);
    EXPECT_NEAR(r->GetPosition(2).x, 1, 1e-5f);
    // Once full length is reached the growth state is dropped.
    EXPECT_FALSE(line->mExtend.has_value());
}

}  // namespace
