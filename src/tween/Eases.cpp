/*
 * Maps progress from 0 to 1 onto an easing curve, and converts between eases, their numbers and
 * their names. Evaluate settles both ends itself, so Curve sees only values strictly between 0 and
 * 1 and its formulas rely on that. Curves are computed in double and narrowed to float at the end.
 * Numbers start at 1 and the name table starts at 0, so Parse and Name shift by one between them.
 */
#include "tween/Eases.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

namespace tween {
namespace {

constexpr double kPi = std::numbers::pi;
// One full swing takes this share of the tween, so a little over three fit in.
constexpr double kElasticPeriod = 0.3;
// Measured on a time that runs from -1 to 1, so a swing takes 0.225 of the whole tween.
constexpr double kElasticInOutPeriod = 0.45;
// Back in-out scales the overshoot so the curve overshoots as far on each side.
constexpr double kBackInOutScale = 1.525;

// The order must match the numbers of the enum, as a name is found by its position; a new ease
// goes at the same place in both.
constexpr std::array<std::string_view, Eases::kCount> kNames = {
    "Linear",    "InSine",     "OutSine",     "InOutSine",    "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InElastic",  "OutElastic",  "InOutElastic", "InBack",    "OutBack",    "InOutBack",
    "InBounce",  "OutBounce",  "InOutBounce", "Flash",        "InFlash",   "OutFlash",   "InOutFlash",
};

// Four arcs of one parabola, each shifted to its own lowest point. They meet at 1: the first
// reaches 7.5625 / 2.75² = 1 at t = 1 / 2.75, and the second then dips to 0.75 at t = 1.5 / 2.75.
double OutBounce(double t) {
    constexpr double k = 7.5625, d = 2.75;
    if (t < 1 / d) return k * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return k * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return k * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return k * t * t + 0.984375;
}

// Shifts the sine so that the curve starts or ends where it should. The amplitude must be at least
// 1, or the arcsine has no value; at 1 the shift is a quarter period, 0.075 for a period of 0.3.
double ElasticPhase(double period, double amplitude) { return period / (2 * kPi) * std::asin(1 / amplitude); }

double InOutQuad(double t) { return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t); }

// What `s` means depends on the ease: the amplitude for elastic, the overshoot for back and the
// number of flashes for flash; the others ignore it.
double Curve(Ease ease, double t, double s) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -0.5 * (std::cos(kPi * t) - 1);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return InOutQuad(t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3);
        case Ease::InOutCubic:
            return t < 0.5 ? 4 * t * t * t : 1 - 4 * std::pow(1 - t, 3);
        case Ease::InQuart:
            return std::pow(t, 4);
        case Ease::OutQuart:
            return 1 - std::pow(1 - t, 4);
        case Ease::InOutQuart:
            return t < 0.5 ? 8 * std::pow(t, 4) : 1 - 8 * std::pow(1 - t, 4);
        case Ease::InQuint:
            return std::pow(t, 5);
        case Ease::OutQuint:
            return 1 - std::pow(1 - t, 5);
        case Ease::InOutQuint:
            return t < 0.5 ? 16 * std::pow(t, 5) : 1 - 16 * std::pow(1 - t, 5);
        case Ease::InExpo:
            // Near t = 0 this tends to 2^-10, about 0.001, rather than 0; the exact end comes from
            // Evaluate. OutExpo falls short of 1 by the same amount.
            return std::pow(2, 10 * (t - 1));
        case Ease::OutExpo:
            return 1 - std::pow(2, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5 ? 0.5 * std::pow(2, 20 * t - 10) : 1 - 0.5 * std::pow(2, 10 - 20 * t);
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5 ? 0.5 * (1 - std::sqrt(1 - 4 * t * t))
                           : 0.5 * (std::sqrt(1 - (2 * t - 2) * (2 * t - 2)) + 1);
        case Ease::InElastic: {
            // An amplitude below 1 is raised to 1 to keep ElasticPhase defined.
            const double a = std::max(1.0, s), p = kElasticPeriod, phase = ElasticPhase(p, a);
            return -(a * std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - phase) * 2 * kPi / p));
        }
        case Ease::OutElastic: {
            const double a = std::max(1.0, s), p = kElasticPeriod, phase = ElasticPhase(p, a);
            return a * std::pow(2, -10 * t) * std::sin((t - phase) * 2 * kPi / p) + 1;
        }
        case Ease::InOutElastic: {
            const double a = std::max(1.0, s), p = kElasticInOutPeriod, phase = ElasticPhase(p, a);
            const double u = 2 * t - 1;
            const double wave = std::sin((u - phase) * 2 * kPi / p);
            // The swing grows up to the middle and dies away after it. At u = 0 the wave is -1 /
            // a, so both halves meet at 0.5.
            return u < 0 ? -0.5 * a * std::pow(2, 10 * u) * wave : 0.5 * a * std::pow(2, -10 * u) * wave + 1;
        }
        case Ease::InBack:
            // Negative while t is below s / (s + 1): an overshoot of 1.7 gives about -0.1 at t =
            // 0.4.
            return t * t * ((s + 1) * t - s);
        case Ease::OutBack: {
            const double u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::InOutBack: {
            const double k = s * kBackInOutScale;
            double u = 2 * t;
            if (u < 1) return 0.5 * (u * u * ((k + 1) * u - k));
            // The second half runs from -1 to 0, and both halves give 0.5 where they meet.
            u -= 2;
            return 0.5 * (u * u * ((k + 1) * u + k) + 2);
        }
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            // Each half plays a whole bounce at double speed and half height, mirrored in the
            // first half.
            return t < 0.5 ? 0.5 * (1 - OutBounce(1 - 2 * t)) : 0.5 * OutBounce(2 * t - 1) + 0.5;
        case Ease::Flash:
        case Ease::InFlash:
        case Ease::OutFlash:
        case Ease::InOutFlash: {
            // 2n equal steps that alternate between the start and the eased value.
            constexpr double kMostFlashes = 1e6;  // more than any frame rate can show
            // An overshoot of 0 still gives one flash.
            const double n = std::clamp(std::round(s), 1.0, kMostFlashes);
            // Two flashes make four steps: t = 0.3 falls in step 1, which is odd and shows the
            // eased value. The last step is odd too, so the curve ends on the eased side.
            const auto step = static_cast<long long>(std::floor(t * 2 * n));
            if (step % 2 == 0) return 0;
            switch (ease) {
                case Ease::InFlash:
                    return t * t;
                case Ease::OutFlash:
                    return t * (2 - t);
                case Ease::InOutFlash:
                    return InOutQuad(t);
                default:
                    return t;
            }
        }
    }
    // A value that no case names eases linearly.
    return t;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only, so the result does not depend on the locale.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

float Eases::Evaluate(Ease ease, float t, float overshoot) {
    // Written as a negation so that NaN gives 0 as well.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    return static_cast<float>(Curve(ease, t, overshoot));
}

std::optional<Ease> Eases::FromNumber(long long number) {
    if (number < 1 || number > kCount) return std::nullopt;
    return static_cast<Ease>(number);
}

std::optional<Ease> Eases::Parse(std::string_view text) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        // Names are compared before blanks are stripped, so blanks are accepted only around a
        // number.
        if (EqualsIgnoreCase(text, kNames[i])) return static_cast<Ease>(i + 1);
    }
    // A number, as scripts may pass one as text; surrounding blanks and a fraction of .0 are allowed.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be used up and whole in value: "5.0" gives 5, while "5x", "2.5" and
    // "nan" give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value != std::floor(value)) {
        return std::nullopt;
    }
    // Checked while still a double, since converting a value too large for the integer type is
    // undefined; this also turns away infinity.
    if (value < 1 || value > kCount) return std::nullopt;
    return FromNumber(static_cast<long long>(value));
}

std::string_view Eases::Name(Ease ease) {
    const auto index = static_cast<size_t>(ease);
    // A number outside the table gives an empty name.
    return index >= 1 && index <= kNames.size() ? kNames[index - 1] : std::string_view();
}

}  // namespace tween
