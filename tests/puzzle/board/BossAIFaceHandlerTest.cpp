// The monster portraits of the sample's portrait strip: one slot per distinct monster kind
// in the order of the board's monster list, at most three, laid out by their count.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MonsterFixture.h"
#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/BossAIFaceHandler.h"
#include "puzzle/board/BubbleType.h"
#include "toolkit/Sprite.h"
#include "toolkit/ToolkitAtlas.h"

namespace {

using quillon::BossAIFaceHandler;
using quillon::BubbleType;

// Places one portrait strip under the fixture's panel. Tests put monsters on the board, call
// BossAIArrange and read the slots back through Shown.
class BossAIFaceHandlerTest : public monstertest::MonsterFixture {
protected:
    // The base set-up comes first because the resource folder, the panel and the log used here
    // belong to it. A failed ASSERT in SetUp keeps the test body from running, so the tests use
    // faces and its slots without checking them again.
    void SetUp() override {
        MonsterFixture::SetUp();
        // Portrait atlases named after their kind, so a slot shows whose portrait it holds.
        for (const char* name : {"CAT", "DOG", "SPIDER", "OWL", "WORM"}) {
            // The atlas for "CAT" lands at addons/atlas/CAT.prefab. The tests expect that path
            // without its extension as the object's name, not the short name written in the JSON.
            const std::filesystem::path file = resources() / "addons/atlas" / (std::string(name) + ".prefab");
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary)
                << R"({"name": ")" << name
                << R"(", "components": [{"type": "Toolkit.ToolkitAtlas", "spriteNames": ["idle-01", "idle-02"],
                   "spriteRects": [0, 0, 100, 100, 100, 0, 100, 100]}]})";
        }
        engine::GameObject* go = quillon::PrefabPoolExtensions::SpawnGameObject(ui.panel->gameObject(),
                                                                               "addons/briskos/BossAIFace");
        ASSERT_NE(go, nullptr) << log.Dump();
        faces = go->GetComponent<BossAIFaceHandler>();
        ASSERT_NE(faces, nullptr);
        for (const auto& slot : faces->mBossAIFace) ASSERT_NE(slot.get(), nullptr);
    }
    // The index must lie from 0 to MAX_NUM - 1.
    toolkit::Sprite* Slot(int i) const { return faces->mBossAIFace[static_cast<size_t>(i)].get(); }
    // What each slot shows: its portrait's atlas, "-" for a hidden slot.
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        for (int i = 0; i < BossAIFaceHandler::MAX_NUM; ++i) {
            const toolkit::Sprite* s = Slot(i);
            const bool visible = s->gameObject()->activeSelf();
            // A visible slot that has no atlas also reads "-", so this text alone does not prove
            // that a slot is hidden.
            shown.push_back(visible && s->atlas() ? s->atlas()->gameObject()->name() : "-");
        }
        return shown;
    }

    BossAIFaceHandler* faces = nullptr;
};

TEST_F(BossAIFaceHandlerTest, WithoutMonstersEverySlotHides) {
    faces->BossAIArrange();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"-", "-", "-"}));
    // Asks for the active flag itself, since "-" would also come from a visible slot without a
    // portrait.
    for (int i = 0; i < BossAIFaceHandler::MAX_NUM; ++i) EXPECT_FALSE(Slot(i)->gameObject()->activeSelf()) << i;
}

// The number of distinct kinds picks the layout: one slot is 200 wide at the centre, two are 170
// wide with 180 between their centres, three are 130 wide with 134 between them. That leaves gaps
// of 10 and 4.
TEST_F(BossAIFaceHandlerTest, KindsShowInListOrderLaidOutByTheirCount) {
    struct Case {
        const char* name;
        std::vector<int32_t> monsters;  // in the order they are made
        std::vector<std::string> shown;
        int width;
        std::vector<float> xs;
    };
    // A repeated kind takes no second slot: cat, spider, cat gives two portraits and so the
    // two-slot layout.
    const Case cases[] = {
        {"one dog", {BubbleType::Dog}, {"addons/atlas/DOG", "-", "-"}, 200, {0}},
        {"two cats and a spider",
         {BubbleType::BlackCat, BubbleType::Spider, BubbleType::BlackCat},
         {"addons/atlas/CAT", "addons/atlas/SPIDER", "-"},
         170,
         {-90, 90}},
        // The list order, not the kind numbers, decides.
        {"a spider before a cat",
         {BubbleType::Spider, BubbleType::BlackCat},
         {"addons/atlas/SPIDER", "addons/atlas/CAT", "-"},
         170,
         {-90, 90}},
        {"three kinds",
         {BubbleType::Owl, BubbleType::Dog, BubbleType::Owl, BubbleType::Worm},
         {"addons/atlas/OWL", "addons/atlas/DOG", "addons/atlas/WORM"},
         130,
         {-134, 0, 134}},
        // Three slots: the fourth kind is left out.
        {"four kinds",
         {BubbleType::Spider, BubbleType::Dog, BubbleType::BlackCat, BubbleType::Worm},
         {"addons/atlas/SPIDER", "addons/atlas/DOG", "addons/atlas/CAT"},
         130,
         {-134, 0, 134}},
    };
    for (const Case& k : cases) {
        // The board starts afresh for each case while the handler stays the same, so sizes and
        // positions from the previous case must be overwritten, for example 200 by 170.
        board->Init();
        int32_t row = 2;
        for (int32_t kind : k.monsters) {
            ASSERT_NE(Cell(kind, 0, 4, row), nullptr) << k.name;
            // Four rows separate the monsters, so four of them stand at rows 2, 6, 10 and 14. They
            // are created in the order of the case's list, which the expected portraits follow.
            row += 4;
        }
        faces->BossAIArrange();
        EXPECT_EQ(Shown(), k.shown) << k.name;
        // xs has one entry for each slot in use, so the positions of hidden slots are left
        // unchecked.
        for (size_t i = 0; i < k.xs.size(); ++i) {
            const toolkit::Sprite* s = Slot(static_cast<int>(i));
            EXPECT_EQ(s->width(), k.width) << k.name;
            EXPECT_EQ(s->height(), k.width) << k.name << ": the height follows the width";
            EXPECT_EQ(s->transform()->localPosition().x, k.xs[i]) << k.name;
            EXPECT_EQ(s->transform()->localPosition().y, 20) << k.name;
        }
    }
}

TEST_F(BossAIFaceHandlerTest, WithoutARunningPuzzleEverySlotHides) {
    Cell(BubbleType::Dog, 0, 0, 4);
    faces->BossAIArrange();
    // The dog must show first; otherwise the hidden slots at the end could be left over from the
    // start and prove nothing.
    ASSERT_EQ(Shown()[0], "addons/atlas/DOG");
    quillon::BubblePuzzle* running = quillon::BubblePuzzle::main;
    // The dog is still on the board, so only the null main can empty the strip. The pointer is
    // static and is put back straight after the call, before anything else can read it.
    quillon::BubblePuzzle::main = nullptr;
    faces->BossAIArrange();
    quillon::BubblePuzzle::main = running;
    EXPECT_EQ(Shown(), (std::vector<std::string>{"-", "-", "-"}));
}

}  // namespace
