// Big-number units: the scaling to units, the short and localised long unit names, the
// en-US number text, and the script library.
#include "data/numunit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "data/FloatExtensions.h"
#include "data/MBFixture.h"
#include "data/MBLocalization.h"

namespace {

using quillon::FloatExtensions;
using quillon::numunit;

// The argument is a float, so rounding starts from the nearest float and not from the decimal
// written in the source. 999.999999f is already 1000 when it arrives, which is why it prints as
// 1,000.00.
TEST(FloatExtensionsTest, GroupsOfThreeAndHalvesAwayFromZero) {
    const struct {
        float value;
        const char* format;
        const char* text;
    } cases[] = {
        {999999.0f, "N0", "999,999"},
        {1234.5f, "N0", "1,235"},
        {-2.5f, "N0", "-3"},
        {0.125f, "N2", "0.13"},     // exactly half in binary
        {2.675f, "N2", "2.67"},     // just below half as a float
        {999.999999f, "N2", "1,000.00"},
        {-0.004f, "N2", "0.00"},    // no sign on a zero
        {-5000000.0f, "N0", "-5,000,000"},
        {3.0f, "N3", "3.000"},
        {1.5f, "X", "1.50"},        // an unknown format is N2
        {std::numeric_limits<float>::max(), "N0", "340,282,346,638,528,859,811,704,183,484,516,925,440"},
        {std::numeric_limits<float>::infinity(), "N2", "\u221e"},
        {-std::numeric_limits<float>::infinity(), "N0", "-\u221e"},
        {std::nanf(""), "N2", "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatExtensions::ToDotSeparated(c.value, c.format), c.text) << c.value;
}

class numunitTest : public mbtest::MBTest {
protected:
    void SetUp() override {
        MBTest::SetUp();
        // Written before Init so that the texts are there to be loaded. There is no entry for
        // trillions, and the 3e12 case depends on that to get the id back.
        Put("l10n-stable/en_us/text/numunit.txt",
            "CM_A_LOT\ta lot\nCM_MILLION\tmillion\nCM_MILLIONS\tmillions\nCM_BILLION\tbillion\nCM_BILLIONS\tbillions\n");
        quillon::MBLocalization::Init();
    }
    void TearDown() override {
        // Undoes the set-up in reverse order: the texts go before the base fixture they were
        // loaded under.
        quillon::MBLocalization::Free();
        MBTest::TearDown();
    }
};

TEST_F(numunitTest, NumbersScaleToTheirUnit) {
    using Form = std::string (*)(double, std::string&);
    const struct {
        Form form;
        double value;
        const char* text;
        const char* unit;
    } cases[] = {
        {numunit::ToShortUnit, 999999, "999,999", ""},
        {numunit::ToShortUnit, 1000000, "1.00", "M"},
        {numunit::ToShortUnit, 999999999, "1,000.00", "M"},  // 999.999999 is not yet a thousand
        {numunit::ToShortUnit, 999999999.995, "1.00", "B"},
        {numunit::ToShortUnit, 1e122, "100.00", "Nt"},
        {numunit::ToShortUnit, 1e123, "a lot", ""},
        {numunit::ToShortUnit, std::numeric_limits<double>::infinity(), "a lot", ""},
        {numunit::ToShortUnit, -5000000, "-5,000,000", ""},
        {numunit::ToShortUnit, std::nan(""), "NaN", "M"},
        {numunit::ToShortNoDecimalsUnit, 1234567890, "1", "B"},
        {numunit::ToShortNoDecimalsUnit, 1500000, "2", "M"},
        {numunit::ToLongUnit, 2.5e9, "2.50", "billions"},
        {numunit::ToLongUnit, 1e9, "1.00", "billion"},
        {numunit::ToLongUnit, 1.004e6, "1.00", "millions"},  // the key follows the unrounded value
        {numunit::ToLongNoDecimalsUnit, 3e12, "3", "numunit.CM_TRILLIONS"},  // a missing text shows its id
        {numunit::ToLongNoDecimalsUnit, 12, "12", ""},
    };
    for (const auto& c : cases) {
        std::string unit;
        EXPECT_EQ(c.form(c.value, unit), c.text) << c.value;
        EXPECT_EQ(unit, c.unit) << c.value;
    }
}

// Scripts get two return values, which the table constructor collects and concat joins with a bar.
// The bar in "0|" shows that the missing unit arrives as an empty string and not as nil, which
// would leave "0" alone.
TEST_F(numunitTest, ScriptsGetTheTextAndTheUnit) {
    EXPECT_EQ(Eval("table.concat({numunit.ToShortNoDecimalsUnit(1234567890)}, '|')"), "1|B");
    EXPECT_EQ(Eval("table.concat({numunit.ToShortUnit('x')}, '|')"), "0|") << "a value that is no number is 0";
    EXPECT_EQ(Eval("table.concat({numunit.ToLongUnit(2e6)}, '|')"), "2.00|millions");
    EXPECT_EQ(Eval("table.concat({numunit.ToLongNoDecimalsUnit(1e6)}, '|')"), "1|million");
}

}  // namespace
