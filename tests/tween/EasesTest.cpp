/*
 * Checks the easing functions by value: the ends of each curve, three points between them, the
 * optional parameter, and lookup by name or number. The loops reach the eases through their
 * numbers, from 1 to kCount, so they need no list of names. Expected values are literals, which
 * keeps the tests free of the arithmetic they check.
 */
#include <gtest/gtest.h>

#include <string>

#include "tween/Eases.h"

namespace {

using tween::Ease;
using tween::Eases;

TEST(EasesTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    // FromNumber returns an optional that is dereferenced unchecked here, so the loop must stay
    // within 1 to kCount; 0 would give an empty one.
    for (int n = 1; n <= Eases::kCount; ++n) {
        const Ease ease = *Eases::FromNumber(n);
        EXPECT_EQ(Eases::Evaluate(ease, 0), 0.0f) << Eases::Name(ease);
        EXPECT_EQ(Eases::Evaluate(ease, 1), 1.0f) << Eases::Name(ease);
        // Times outside 0 to 1 are held at the ends, exactly: this matters for Back and Elastic
        // too, which leave the range 0 to 1 in between.
        EXPECT_EQ(Eases::Evaluate(ease, -0.5f), 0.0f) << Eases::Name(ease);
        EXPECT_EQ(Eases::Evaluate(ease, 1.5f), 1.0f) << Eases::Name(ease);
    }
}

TEST(EasesTest, CurvesAtAQuarterHalfAndThreeQuarters) {
    struct Case {
        Ease ease;
        float at[3];
    };
    // Standard closed forms; Back, Elastic and Flash with the default parameter 1.70158.
    const Case cases[] = {
        {Ease::Linear, {0.25f, 0.5f, 0.75f}},
        {Ease::InSine, {0.076120467f, 0.29289322f, 0.61731657f}},
        {Ease::OutSine, {0.38268343f, 0.70710678f, 0.92387953f}},
        {Ease::InOutSine, {0.14644661f, 0.5f, 0.85355339f}},
        {Ease::InQuad, {0.0625f, 0.25f, 0.5625f}},
        {Ease::OutQuad, {0.4375f, 0.75f, 0.9375f}},
        {Ease::InOutQuad, {0.125f, 0.5f, 0.875f}},
        {Ease::InCubic, {0.015625f, 0.125f, 0.421875f}},
        {Ease::OutCubic, {0.578125f, 0.875f, 0.984375f}},
        {Ease::InOutCubic, {0.0625f, 0.5f, 0.9375f}},
        {Ease::InQuart, {0.00390625f, 0.0625f, 0.31640625f}},
        {Ease::OutQuart, {0.68359375f, 0.9375f, 0.99609375f}},
        {Ease::InOutQuart, {0.03125f, 0.5f, 0.96875f}},
        {Ease::InQuint, {0.0009765625f, 0.03125f, 0.23730469f}},
        {Ease::OutQuint, {0.76269531f, 0.96875f, 0.99902344f}},
        {Ease::InOutQuint, {0.015625f, 0.5f, 0.984375f}},
        {Ease::InExpo, {0.0055242717f, 0.03125f, 0.1767767f}},
        {Ease::OutExpo, {0.8232233f, 0.96875f, 0.99447573f}},
        {Ease::InOutExpo, {0.015625f, 0.5f, 0.984375f}},
        {Ease::InCirc, {0.031754163f, 0.1339746f, 0.33856217f}},
        {Ease::OutCirc, {0.66143783f, 0.8660254f, 0.96824584f}},
        {Ease::InOutCirc, {0.066987298f, 0.5f, 0.9330127f}},
        {Ease::InElastic, {-0.0055242717f, -0.05288374f, -0.12237892f}},
        {Ease::OutElastic, {0.70084439f, 0.97836626f, 1.0055243f}},
        {Ease::InOutElastic, {0.02579667f, 0.5f, 1.0018578f}},
        {Ease::InBack, {-0.064136563f, -0.0876975f, 0.18259031f}},
        {Ease::OutBack, {0.81740969f, 1.0876975f, 1.0641366f}},
        {Ease::InOutBack, {-0.099681844f, 0.5f, 1.0996818f}},
        {Ease::InBounce, {0.02734375f, 0.234375f, 0.52734375f}},
        {Ease::OutBounce, {0.47265625f, 0.765625f, 0.97265625f}},
        {Ease::InOutBounce, {0.1171875f, 0.5f, 0.8828125f}},
        // Four steps (overshoot rounded to 2): start, eased, start, eased.
        {Ease::Flash, {0.25f, 0, 0.75f}},
        {Ease::InFlash, {0.0625f, 0, 0.5625f}},
        {Ease::OutFlash, {0.4375f, 0, 0.9375f}},
        {Ease::InOutFlash, {0.125f, 0, 0.875f}},
    };
    // One row per ease: an ease added without a row stops the test here. Row order is free, since
    // each row names its ease.
    ASSERT_EQ(std::size(cases), static_cast<size_t>(Eases::kCount));
    for (const Case& c : cases) {
        const float t[3] = {0.25f, 0.5f, 0.75f};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(Eases::Evaluate(c.ease, t[i]), c.at[i], 1e-6) << Eases::Name(c.ease) << " at " << t[i];
        }
    }
}

TEST(EasesTest, ParametersChangeBackElasticAndFlashButNotBounce) {
    // InBack is t * t * ((s + 1) * t - s); with s = 0 this leaves t cubed, 0.125 at 0.5.
    EXPECT_NEAR(Eases::Evaluate(Ease::InBack, 0.5f, 0), 0.125f, 1e-6) << "no overshoot: a cubic";
    // An amplitude below 1 counts as 1.
    EXPECT_EQ(Eases::Evaluate(Ease::OutElastic, 0.3f, 0.2f), Eases::Evaluate(Ease::OutElastic, 0.3f, 1));
    EXPECT_NE(Eases::Evaluate(Ease::OutElastic, 0.3f, 3), Eases::Evaluate(Ease::OutElastic, 0.3f, 1));
    EXPECT_EQ(Eases::Evaluate(Ease::OutBounce, 0.3f, 10), Eases::Evaluate(Ease::OutBounce, 0.3f));
    // One flash: start over the first half, the eased value over the second.
    EXPECT_EQ(Eases::Evaluate(Ease::Flash, 0.4f, 1), 0.0f);
    // The eased value comes from the whole time, not from the time within the half: 0.6 gives 0.6,
    // not the 0.2 of a ramp restarted at 0.5.
    EXPECT_NEAR(Eases::Evaluate(Ease::Flash, 0.6f, 1), 0.6f, 1e-6);
}

TEST(EasesTest, NamesInAnyCaseAndNumbers) {
    struct Case {
        std::string text;
        std::optional<Ease> ease;
    };
    // Names match in any case but must otherwise be exact, so a trailing space fails. Numbers are
    // looser: spaces around them and a zero fraction are accepted, while 2.5 and values outside 1
    // to 35 yield nothing.
    const Case cases[] = {
        {"Linear", Ease::Linear},   {"inoutback", Ease::InOutBack},
        {"INSINE", Ease::InSine},   {"OutBounce", Ease::OutBounce},
        {"28", Ease::InOutBack},    {"1", Ease::Linear},
        {" 35 ", Ease::InOutFlash}, {"6.0", Ease::OutQuad},
        {"0", std::nullopt},        {"36", std::nullopt},
        {"2.5", std::nullopt},      {"InOut", std::nullopt},
        {"", std::nullopt},         {"Linear ", std::nullopt},
        {"-3", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Eases::Parse(c.text), c.ease) << '"' << c.text << '"';
    for (int n = 1; n <= Eases::kCount; ++n) {
        const Ease ease = *Eases::FromNumber(n);
        // Name and Parse are inverses, and the enum values equal the numbers, so reordering the
        // enum would change what a number in text selects.
        EXPECT_EQ(Eases::Parse(Eases::Name(ease)), ease);
        EXPECT_EQ(static_cast<int>(ease), n);
    }
    EXPECT_EQ(Eases::FromNumber(0), std::nullopt);
    EXPECT_EQ(Eases::FromNumber(36), std::nullopt);
}

}  // namespace
