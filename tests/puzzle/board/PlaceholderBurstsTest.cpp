// The pop bursts still to come: each spawns from its template, records its call and goes
// back to its pool a second after its last play; a colour past the burst table plays 7.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "puzzle/board/BurningBigHandler.h"
#include "puzzle/board/PlaceholderBursts.h"
#include "puzzle/board/PlaceholderLog.h"
#include "support/BoardScope.h"

namespace {

using namespace quillon;

// Plays each placeholder burst and follows it back to its pool. A table pairs a template name with
// a function that creates the burst under a given parent and plays it; the loop then uses the name
// to read the pool's counts shortly before and after one second. The colour test looks at the
// arguments kept by PlaceholderLog and steps no frames.
class PlaceholderBurstsTest : public testsupport::BoardScope {
public:
    engine::GameObject* Parent() { return board->drawBoard.get(); }
};

TEST_F(PlaceholderBurstsTest, EachBurstGoesBackASecondAfterItsPlay) {
    struct Case {
        std::string_view file;
        // Returns the common base, so that handlers whose Play takes different arguments fit into
        // one table.
        std::function<PlaceholderBurst*(engine::GameObject*)> play;
    };
    const Case cases[] = {
        {MatchAnimationHandler::kTemplate,
         [](engine::GameObject* p) {
             auto* h = MatchAnimationHandler::Create(p);
             // A null handler is passed on, so that the check in the loop can report it with its
             // template name.
             if (h) h->PlayWoodEffect();
             return h;
         }},
        {BurningSmallHandler::kTemplate,
         [](engine::GameObject* p) {
             auto* h = BurningSmallHandler::Create(p);
             if (h) h->Play();
             return h;
         }},
        {CopyCrackerHandler::kTemplate,
         [](engine::GameObject* p) {
             auto* h = CopyCrackerHandler::Create(p);
             if (h) h->Play();
             return h;
         }},
        {ColorBottleCrashHandler::kTemplate,
         [](engine::GameObject* p) {
             auto* h = ColorBottleCrashHandler::Create(p);
             if (h) h->Play(3);
             return h;
         }},
        {ColorMineCrashHandler::kTemplate,
         [](engine::GameObject* p) {
             auto* h = ColorMineCrashHandler::Create(p);
             if (h) h->Play(engine::Vector3{1, 2, 0}, 2);
             return h;
         }},
        {BurningBigHandler::kTemplate,
         [](engine::GameObject* p) {
             auto* h = BurningBigHandler::CreateBurningCat(p);
             if (h) h->Play();
             return h;
         }},
    };
    for (const Case& c : cases) {
        PlaceholderBurst* burst = c.play(Parent());
        ASSERT_NE(burst, nullptr) << c.file << log.Dump();
        EXPECT_EQ(burst->transform()->parent(), Parent()->transform()) << c.file;
        // Frame 59 is 0.98 s and frame 61 is 1.02 s, which pins the return to one second.
        Frames(59);
        EXPECT_EQ(Counts(c.file).recycles, 0) << c.file;
        Frames(2);
        EXPECT_EQ(Counts(c.file).recycles, 1) << c.file;
        EXPECT_EQ(Counts(c.file).spawns, 1) << c.file;
    }
}

TEST_F(PlaceholderBurstsTest, AColourOutsideTheTablePlaysColourSeven) {
    MatchAnimationHandler* burst = MatchAnimationHandler::Create(Parent());
    ASSERT_NE(burst, nullptr);
    burst->Play(4);
    EXPECT_EQ(PlaceholderLog::LastArg(burst, "Play"), 4);
    // 12 lies above the table and -1 below it; both are recorded as 7, while 4 went through
    // unchanged.
    burst->Play(12);
    EXPECT_EQ(PlaceholderLog::LastArg(burst, "Play"), 7);
    burst->Play(-1);
    EXPECT_EQ(PlaceholderLog::LastArg(burst, "Play"), 7);
    // Two colours were replaced, but the message came once.
    EXPECT_EQ(log.Count("plays colour 7"), 1);
}

}  // namespace
