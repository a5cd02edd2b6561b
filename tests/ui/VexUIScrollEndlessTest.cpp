/*
 * Exercises a pager that shows many pages with a few slots by moving slots that left the clip from
 * one end of the ring to the other. A drag step moves the slots and gathers the way in
 * mBasedOnDelta; MoveDrag then turns that way into recycled slots. The tests follow the page
 * indices from the head of the ring, the slot positions and the active flags through flings, jumps
 * to a page and centring. Later ones drive the pager through the scroll view's callbacks, and some
 * count the messages logged for unusable input.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "ScrollFixture.h"
#include "app/SharedList.h"
#include "engine/ObjectTemplate.h"
#include "support/LogCapture.h"
#include "ui/ScrollSurface.h"
#include "ui/VexUIScrollEndless.h"

namespace scrolltest {
namespace {

using quillon::ScrollSurface;
using quillon::UICallback;
using quillon::VexUIScrollEndless;
using Pages = std::vector<int>;
using Side = VexUIScrollEndless::Side;

// The panel's clip: 400 wide, so a slot has left it two spacings far once it is 400 out.
constexpr engine::Vector4 kClip{0, 0, 400, 400};

class VexUIScrollEndlessTest : public ScrollTest {
protected:
    void SetUp() override {
        ScrollTest::SetUp();
        constexpr std::string_view json = R"({"name": "slot", "components": [{"type": "Quillon.ScrollSurface"}]})";
        slotTemplate = engine::ObjectTemplate::CreateFromJson(
            "slot", {reinterpret_cast<const uint8_t*>(json.data()), json.size()});
        ASSERT_TRUE(slotTemplate);
        sv->side = quillon::VexUIScrollView::SideEffect::ScrollLoop;
    }

    // A pager of `slots` slots 100 apart with an extra "HideWithIn" child, given `pages` pages.
    VexUIScrollEndless* MakePager(int slots, int pages, Side side = Side::Horizontal, int spacing = 100) {
        // The old pager goes at once, not at the end of a frame, so the scroll view has a single
        // pager below it. The probe is not renewed, so the pages it recorded carry over from one
        // pager to the next.
        if (pager) engine::Object::DestroyImmediate(pager->gameObject());
        GameObject* go = GameObject::Create("Pager", scrollGo);
        more = GameObject::Create("More", go);
        more->set_tag("HideWithIn");
        pager = go->AddComponent<VexUIScrollEndless>();
        // The fields must be set before the calls below, which build the slots from them;
        // SetCapacity comes last because it shows or hides slots that must exist.
        pager->side = side;
        pager->spacing = spacing;
        pager->SURFACE_NUM = slots;
        pager->slotTemplate = slotTemplate;
        pager->ForceAwake();
        pager->Init();
        pager->SetCapacity(pages);
        return pager;
    }

    // Moves the content by `dx` and lets the pager recycle, as a drag does.
    void Fling(float dx) {
        // Two steps in this order: the first moves the slots and adds to the gathered way, the
        // second compares it with the clip and recycles.
        pager->OnDragScroll({dx, 0, 0});
        pager->MoveDrag(kClip);
    }

    // The slot at ring position `j`, where `pagedCar` is the array index of the head. After four
    // of five slots were recycled the head is slot 4, and ring position 1 wraps round to slot 0.
    ScrollSurface* RingSlot(int j) const {
        const int n = static_cast<int>(pager->GetTab().size());
        return pager->GetTab()[static_cast<size_t>((pager->pagedCar + j) % n)].get();
    }
    // Page indices from the head around the ring.
    Pages RingPages() const {
        Pages out;
        for (size_t j = 0; j < pager->GetTab().size(); ++j) out.push_back(RingSlot(static_cast<int>(j))->gid());
        return out;
    }
    static float X(const ScrollSurface* s) { return s->transform()->localPosition().x; }

    engine::ObjectTemplate* slotTemplate = nullptr;
    VexUIScrollEndless* pager = nullptr;
    GameObject* more = nullptr;
};

TEST_F(VexUIScrollEndlessTest, SlotsAreMadeInactiveAndShownByTheCapacity) {
    for (const int pages : {5, 3, 0}) {
        MakePager(5, pages);
        ASSERT_EQ(pager->GetTab().size(), 5u);
        for (int i = 0; i < 5; ++i) {
            ScrollSurface* slot = pager->GetTab()[static_cast<size_t>(i)].get();
            EXPECT_EQ(slot->gameObject()->name(), "Scroll-" + std::to_string(i));
            EXPECT_EQ(slot->gid(), i);
            EXPECT_FALSE(slot->changed()) << "no redraw for the first index";
            EXPECT_EQ(X(slot), 100.0f * static_cast<float>(i));
            EXPECT_EQ(slot->gameObject()->activeSelf(), i < pages) << pages << " pages, slot " << i;
        }
        EXPECT_EQ(more->activeSelf(), pages < 5) << "the extra child shows when there are fewer pages than slots";
        // Far flings both ways, each well past the two spacings at which a pager with more pages
        // would recycle.
        Fling(-1000);
        Fling(2000);
        EXPECT_EQ(RingPages(), (Pages{0, 1, 2, 3, 4})) << pages << " pages: every page has its slot, nothing recycles";
    }
}

// Slots recycle only when the head is at least 400 left of the centre, which is half the clip plus
// two spacings, and the gathered way is above 100. At -350 the first test fails and the way is
// dropped. At -450 it passes, but only 100 has been gathered since. One more unit makes 101, so
// one slot moves and -1 remains.
TEST_F(VexUIScrollEndlessTest, RecyclingNeedsMoreThanOneSpacingAndAFailedTestDiscardsTheWay) {
    MakePager(5, 20);
    Fling(-350);  // past three spacings, but the head is not yet two spacings out of the clip
    EXPECT_EQ(RingPages(), (Pages{0, 1, 2, 3, 4}));
    EXPECT_EQ(pager->mBasedOnDelta, Vector3{}) << "the way gathered so far is dropped";
    Fling(-100);
    EXPECT_EQ(RingPages(), (Pages{0, 1, 2, 3, 4})) << "exactly one spacing does not recycle";
    EXPECT_EQ(pager->mBasedOnDelta.x, -100);
    Fling(-1);
    EXPECT_EQ(RingPages(), (Pages{1, 2, 3, 4, 5}));
    EXPECT_EQ(X(RingSlot(4)), X(RingSlot(3)) + 100) << "the head went after the tail";
    EXPECT_TRUE(RingSlot(4)->changed()) << "its script redraws it after the frame";
    EXPECT_EQ(pager->mBasedOnDelta.x, -1);
}

TEST_F(VexUIScrollEndlessTest, AFlingMovesSeveralSlotsAtOnceWithinThePages) {
    MakePager(5, 20);
    // The way of 450 holds four whole spacings, so slots 0 to 3 take pages 5 to 8 and slot 4
    // becomes the head at -50.
    Fling(-450);
    EXPECT_EQ(RingPages(), (Pages{4, 5, 6, 7, 8})) << "four spacings, four slots";
    for (int j = 1; j < 5; ++j) EXPECT_EQ(X(RingSlot(j)), X(RingSlot(j - 1)) + 100);

    MakePager(5, 7);
    // A way of 2000 would be twenty slots, but the tail stops at page 8, two past the last page 6,
    // so only four move.
    Fling(-2000);
    EXPECT_EQ(RingPages(), (Pages{4, 5, 6, 7, 8})) << "no further than two past the last page";
    EXPECT_TRUE(RingSlot(2)->gameObject()->activeSelf());
    EXPECT_FALSE(RingSlot(3)->gameObject()->activeSelf()) << "page 7 is past the last";
    EXPECT_FALSE(RingSlot(4)->gameObject()->activeSelf());
    Fling(-2000);
    EXPECT_EQ(RingPages(), (Pages{4, 5, 6, 7, 8}));
    EXPECT_EQ(pager->mBasedOnDelta, Vector3{});
    for (int i = 0; i < 4; ++i) {
        Fling(2000);
        for (const int page : RingPages()) EXPECT_TRUE(page >= 0 && page <= 8) << page;
    }
    EXPECT_EQ(RingPages(), (Pages{0, 1, 2, 3, 4})) << "back, never below page 0";
    // Recycling keeps page p at 100 * p plus the total way, here -4000 + 8000 = 4000, even where
    // the fling was cut short by the page limits.
    for (int j = 0; j < 5; ++j) EXPECT_EQ(X(RingSlot(j)), 100.0f * static_cast<float>(j) + 4000);
}

TEST_F(VexUIScrollEndlessTest, StepsMoveEveryChildAndMarkTheNearestSlot) {
    MakePager(5, 20);
    // Slot 2 ends at 20, closer to 0 than slot 1 at -80, so it alone is marked nearest.
    pager->OnDragScroll({-180, 0, 0});
    const float expected[] = {-180, -80, 20, 120, 220};
    for (int i = 0; i < 5; ++i) {
        ScrollSurface* slot = pager->GetTab()[static_cast<size_t>(i)].get();
        EXPECT_EQ(X(slot), expected[i]) << "inactive slots move too";
        EXPECT_EQ(slot->GetIsNearest(), i == 2);
    }
    EXPECT_EQ(more->transform()->localPosition().x, 0) << "the hidden extra child stays";
    EXPECT_TRUE(pager->GetTab()[2]->nearestChanged());
}

TEST_F(VexUIScrollEndlessTest, RestrainScrollGivesTheSlotsTheWindowAroundAPage) {
    struct Case {
        int slots, pages, index;
        Pages ring;
    };
    // The first page is the index minus half the slots, raised to 0 and then lowered to pages
    // minus slots. Index 10 gives 10 - 2 = 8; index 18 gives 16, lowered to 15. With 3 pages in 5
    // slots the second limit wins and gives -2, so the slots of pages -2 and -1 are inactive.
    const Case cases[] = {
        {5, 20, 0, {0, 1, 2, 3, 4}},       {5, 20, 10, {8, 9, 10, 11, 12}},   {5, 20, 17, {15, 16, 17, 18, 19}},
        {5, 20, 18, {15, 16, 17, 18, 19}}, {5, 20, 19, {15, 16, 17, 18, 19}}, {4, 20, 18, {16, 17, 18, 19}},
        {5, 3, 2, {-2, -1, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        MakePager(c.slots, c.pages);
        Fling(-450);  // recycled first, so the ring does not start at slot 0
        pager->RestrainScroll(c.index);
        EXPECT_EQ(RingPages(), c.ring) << c.slots << " slots, " << c.pages << " pages, index " << c.index;
        for (int j = 0; j < c.slots; ++j) {
            const ScrollSurface* slot = RingSlot(j);
            EXPECT_EQ(slot->gameObject()->activeSelf(), slot->gid() >= 0 && slot->gid() < c.pages)
                << "a slot outside the pages is inactive: " << slot->gid();
            if (slot->gid() == c.index) {
                EXPECT_EQ(X(slot), 0) << "the page sits at the origin";
            }
        }
        EXPECT_EQ(pager->mBasedOnDelta, Vector3{});
    }

    testsupport::LogCapture log;
    MakePager(5, 20);
    // An index past the end is logged, yet the slots still get the last window, 15 to 19.
    pager->RestrainScroll(25);
    EXPECT_EQ(RingPages(), (Pages{15, 16, 17, 18, 19}));
    EXPECT_EQ(log.Count("RestrainScroll index 25 is outside the 20 pages"), 1) << log.Dump();
}

TEST_F(VexUIScrollEndlessTest, RestrainScrollGivesItsPageListBackOnEveryPath) {
    using Pool = quillon::SharedList<int32_t>;
    // Puts a known list on top of the pool. If RestrainScroll kept the list it borrowed, the
    // GetList below would hand out another one and the pointers would differ.
    Pool* warm = Pool::GetList();
    Pool::PutList(warm);
    MakePager(5, 20);
    pager->RestrainScroll(10);
    engine::Transform* pagerT = pager->transform();
    pagerT->SetParent(ui->transform());  // no scroll view above: the last step returns early
    // Run again after the move so that the pager looks for a scroll view above its new parent and
    // finds none.
    pager->ForceAwake();
    pager->RestrainScroll(3);
    EXPECT_EQ(RingPages(), (Pages{1, 2, 3, 4, 5})) << "pages are given, nothing moves";
    Pool* again = Pool::GetList();
    EXPECT_EQ(again, warm) << "the list the pager borrowed is back in the pool";
    Pool::PutList(again);
}

// A spring's target is the opposite of the chosen slot's offset. No frame is stepped, so the
// springs never move the view and each target counts from 0.
TEST_F(VexUIScrollEndlessTest, CentringSpringsToAPageAndReportsIt) {
    scrollPanel->set_clipSoftness({0, 4});
    MakePager(5, 5, Side::Vertical);
    pager->set_centerOnChild(true);
    pager->onDragingPage = UICallback<int32_t>::Bind<&Probe::OnPage>(probe);
    EXPECT_EQ(pager->GetTab()[1]->transform()->localPosition().y, -104) << "slot 0 sits at minus the softness";
    // Slot 0 goes from -4 to 246, so the target is -246 although slot 2, at 46, is nearer to the
    // centre.
    pager->OnDragScroll({0, 250, 0});
    sv->onDragFinished();  // the release after a drag
    EXPECT_EQ(probe->pages, (Pages{0})) << "with no index yet, vertical centring looks at slot 0 only";
    auto* spring = scrollGo->GetComponent<quillon::SpringScroll>();
    ASSERT_TRUE(spring);
    EXPECT_EQ(spring->target, (Vector3{0, -246, 0}));
    EXPECT_EQ(sv->currentMomentum(), Vector3{});

    // The spring sits on the scroll view's object and outlives the pager, so the pointer taken
    // above stays valid and shows the new target.
    MakePager(5, 5, Side::Horizontal);
    pager->set_centerOnChild(true);
    pager->onDragingPage = UICallback<int32_t>::Bind<&Probe::OnPage>(probe);
    pager->OnDragScroll({-180, 0, 0});
    sv->onDragFinished();
    EXPECT_EQ(probe->pages, (Pages{0, 2})) << "horizontal centring scans every slot";
    EXPECT_EQ(pager->mCenterOnLastIndex, 2);
    EXPECT_EQ(spring->target, (Vector3{-20, 0, 0}));

    // Slot 4 stands at 400 - 180 = 220, which gives the target of -220.
    pager->SetCenterOnIndex(4);
    EXPECT_EQ(probe->pages, (Pages{0, 2, 4}));
    EXPECT_EQ(spring->target, (Vector3{-220, 0, 0}));
    pager->set_centerOnChild(false);
    sv->onDragFinished();
    EXPECT_EQ(probe->pages.size(), 3u) << "the slot is cleared";
}

TEST_F(VexUIScrollEndlessTest, CentringWithMorePagesThanSlotsStaysInTheRing) {
    testsupport::LogCapture log;
    MakePager(5, 8);
    pager->onDragingPage = UICallback<int32_t>::Bind<&Probe::OnPage>(probe);
    pager->SetCenterOnIndex(3);
    EXPECT_EQ(log.Count("No support SetCenterOnIndex"), 1);
    EXPECT_EQ(pager->mCenterOnLastIndex, 3) << "the index is kept";
    EXPECT_FALSE(scrollGo->GetComponent<quillon::SpringScroll>()) << "nothing moves";
    EXPECT_TRUE(probe->pages.empty());

    pager->set_centerOnChild(true);
    // The last index may be unset (-1), the last slot (4) or a page that has no slot of its own (7
    // with 5 slots). Used as a slot index, 7 would run past the ring, so both ways of centring
    // must leave a value below 5.
    for (const int last : {-1, 4, 7}) {
        pager->mCenterOnLastIndex = last;
        pager->OnDragScroll({-100, 0, 0});
        sv->onDragFinished();
        EXPECT_LT(pager->mCenterOnLastIndex, 5) << last;
        int32_t page = -1;
        ScrollSurface* closest = nullptr;
        pager->mCenterOnLastIndex = last;
        pager->VerticalCenterOnChild(page, closest);
        EXPECT_LT(pager->mCenterOnLastIndex, 5) << last;
    }

    MakePager(5, 5);
    pager->SetCenterOnIndex(9);
    EXPECT_EQ(log.Count("SetCenterOnIndex 9 is outside the 5 slots"), 1) << log.Dump();
}

TEST_F(VexUIScrollEndlessTest, ASpacingOfZeroNeverRecyclesAndSaysSoOnce) {
    testsupport::LogCapture log;
    MakePager(5, 20, Side::Horizontal, 0);
    // Two flings, so that a count of one shows the message is not repeated on every step.
    Fling(-1000);
    Fling(-1000);
    EXPECT_EQ(RingPages(), (Pages{0, 1, 2, 3, 4}));
    EXPECT_EQ(log.Count("spacing 0 is not above 0"), 1) << log.Dump();
}

TEST_F(VexUIScrollEndlessTest, StepsOfTheScrollViewReachThePagerAndItsRecycling) {
    MakePager(5, 20);
    // The same path as a real drag: the scroll view passes the step to the pager, and SpringDrag
    // triggers the recycling that Fling calls directly. The half unit gives -451, not -450.
    sv->MoveRelative({-450.5f, 0, 0});
    EXPECT_EQ(X(pager->GetTab()[0].get()), -451) << "whole units";
    sv->SpringDrag();
    EXPECT_EQ(RingPages(), (Pages{4, 5, 6, 7, 8}));
    sv->SaveBasePosition();
    EXPECT_EQ(pager->mBasedOnPos, Vector3{});
    // Pages and positions both start over, so slot 0, which had gone on to page 5, has to be
    // redrawn for page 0.
    pager->ResetPosition();
    EXPECT_EQ(RingPages(), (Pages{0, 1, 2, 3, 4}));
    EXPECT_EQ(X(RingSlot(3)), 300);
    EXPECT_TRUE(pager->GetTab()[0]->changed()) << "page 5 became page 0 again";
}

}  // namespace
}  // namespace scrolltest
