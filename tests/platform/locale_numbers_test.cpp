/*
 * Checks conversion of UTF-16 and byte text to long double and 32-bit int, and fixed-point
 * formatting, under a process-wide decimal separator. The fixture saves the separator in SetUp and
 * puts it back in TearDown, so a test that switches to a comma leaves later tests on the earlier
 * value. The real-number tests cover accepted and rejected forms, independence from the C
 * library's LC_NUMERIC, and agreement of tryStrToFloat with tryStrToFloatByCLibrary on random and
 * edge inputs.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <random>

#include "platform/locale_numbers.h"

using namespace velmora;

namespace {

class LocaleNumbers : public ::testing::Test {
protected:
    void SetUp() override { saved_ = decimalSeparator(); }
    void TearDown() override { setDecimalSeparator(saved_); }
    // Holds a value only until SetUp overwrites it with the current separator.
    char16_t saved_ = u'.';
};

}  // namespace

TEST_F(LocaleNumbers, RealsInThePlatformForm) {
    setDecimalSeparator(u'.');
    EXPECT_EQ(*tryStrToFloat(u"1.5"), 1.5L);
    EXPECT_EQ(*tryStrToFloat(u"-2"), -2.0L);
    EXPECT_EQ(*tryStrToFloat(u"+3.25"), 3.25L);
    EXPECT_EQ(*tryStrToFloat(u".5"), 0.5L);
    EXPECT_EQ(*tryStrToFloat(u"5."), 5.0L);
    EXPECT_EQ(*tryStrToFloat(u"1e3"), 1000.0L);
    EXPECT_EQ(*tryStrToFloat(u"-1.5E+2"), -150.0L);
    EXPECT_EQ(*tryStrToFloat(u"0.1"), 0.1L);  // extended precision, not a double
    // 1e400 is far beyond double's range of about 1.8e308, so this expects a long double wider
    // than double.
    EXPECT_EQ(*tryStrToFloat(u"1e400"), 1e400L);
    EXPECT_EQ(*tryStrToFloat(u"1e-5000"), 0.0L);  // underflow reads as zero
    // Rejected: blanks on either side, a comma while the separator is '.', a repeated point, an
    // exponent with no mantissa or no digits, a lone sign or point, hex, inf and nan, an exponent
    // out of range and a fullwidth digit. The message narrows each unit to a char for display.
    for (const char16_t* bad : {u"", u" 1", u"1 ", u"1,5", u"1.2.3", u"e5", u"1e", u"1e+", u".", u"-", u"0x10",
                                u"inf", u"nan", u"1e99999", u"１"})
        EXPECT_FALSE(tryStrToFloat(bad)) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
}

TEST_F(LocaleNumbers, SeparatorIsTheProcessWideSetting) {
    setDecimalSeparator(u',');
    EXPECT_EQ(*tryStrToFloat(u"1,5"), 1.5L);
    EXPECT_EQ(*tryStrToFloat(u"-0,25e1"), -2.5L);
    EXPECT_FALSE(tryStrToFloat(u"1.5"));
    EXPECT_EQ(formatFixed(2.5L, 2), u"2,50");
    setDecimalSeparator(u'.');
    // 1234.567 rounds to two places with no digit grouping.
    EXPECT_EQ(formatFixed(1234.567L, 2), u"1234.57");
    EXPECT_EQ(formatFixed(-0.125L, 2), u"-0.12");  // halves to even, as the C library formats
}

TEST_F(LocaleNumbers, RealsDoNotDependOnTheCLocale) {
    // A toolkit may switch LC_NUMERIC to the environment's; conversion must
    // still follow the process-wide separator only.
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // setlocale returns null when the locale is missing and leaves LC_NUMERIC unchanged, so
    // skipping needs no reset.
    if (!german) GTEST_SKIP() << "no de_DE locale installed";
    setDecimalSeparator(u'.');
    EXPECT_EQ(*tryStrToFloat(u"1.5"), 1.5L);
    // Runs even when the check above fails, since EXPECT does not return, so later tests see the
    // "C" locale.
    std::setlocale(LC_NUMERIC, "C");
}

// Decimal must fit int32, but hex with '$' or 0x fills all 32 bits and wraps to negative; a sign
// may come before the prefix but not after it.
TEST(IntegerConversion, DecimalHexadecimalAnd32BitBounds) {
    EXPECT_EQ(*tryStrToInt(u"0"), 0);
    EXPECT_EQ(*tryStrToInt(u"+7"), 7);
    EXPECT_EQ(*tryStrToInt(u"-12"), -12);
    EXPECT_EQ(*tryStrToInt(u"2147483647"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(*tryStrToInt(u"-2147483648"), std::numeric_limits<std::int32_t>::min());
    // Leading zeros beyond int32's ten digits are accepted as long as the value fits.
    EXPECT_EQ(*tryStrToInt(u"000000000000000000042"), 42);
    EXPECT_EQ(*tryStrToInt(u"$FF"), 255);
    EXPECT_EQ(*tryStrToInt(u"0x1f"), 31);
    EXPECT_EQ(*tryStrToInt(u"0X1F"), 31);
    EXPECT_EQ(*tryStrToInt(u"-$10"), -16);
    EXPECT_EQ(*tryStrToInt(u"$7FFFFFFF"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(*tryStrToInt(u"$80000000"), std::numeric_limits<std::int32_t>::min());  // hex fills 32 bits
    EXPECT_EQ(*tryStrToInt(u"$FFFFFFFF"), -1);
    // 4294967295 is refused in decimal though $FFFFFFFF reads as -1; $100000000 needs 33 bits;
    // "-$FFFFFFFF" is refused while "-$10" is accepted.
    for (const char16_t* bad : {u"", u"-", u"+", u"$", u"0x", u"2147483648", u"-2147483649", u"4294967295",
                                u"$100000000", u"-$FFFFFFFF", u"99999999999999999999", u"1.0", u" 1", u"1 ",
                                u"12a", u"$G", u"$-1", u"1e3"})
        EXPECT_FALSE(tryStrToInt(bad)) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
}

// The fast path must give exactly what the C library's correctly rounded
// conversion gives, on the forms files hold and on the edges of the path:
// 19 and 20 significant digits, powers of ten up to 10^27 and beyond, zeros.
TEST_F(LocaleNumbers, FastPathAgreesWithTheCLibrary) {
    // A fixed seed gives the same inputs on every run, so any failure reproduces.
    std::mt19937_64 rng(7);
    // n can be 0, so texts with no integer part, an empty fraction or an empty exponent are
    // produced.
    auto digits = [&](int n) {
        std::u16string s;
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char16_t>(u'0' + rng() % 10));
        return s;
    };
    for (char16_t separator : {u'.', u','}) {
        setDecimalSeparator(separator);
        for (int i = 0; i < 500000; ++i) {
            std::u16string text;
            if (rng() % 4 == 0) text.push_back(rng() % 2 ? u'-' : u'+');
            // Up to 11 integer digits plus up to 17 fraction digits gives up to 28 digits,
            // crossing the 19 and 20 digit edges.
            text += digits(static_cast<int>(rng() % 12));
            if (rng() % 4 != 0) text += separator + digits(static_cast<int>(rng() % 18));
            // The exponent gets 0 to 2 digits, so forms like "1e" occur and both sides must reject
            // them alike.
            if (rng() % 5 == 0) {
                text += rng() % 2 ? u'e' : u'E';
                if (rng() % 2) text.push_back(rng() % 2 ? u'-' : u'+');
                text += digits(static_cast<int>(rng() % 3));
            }
            // Comparing optionals means rejections must agree as well as values.
            const std::optional<long double> library = tryStrToFloatByCLibrary(text);
            ASSERT_EQ(tryStrToFloat(text), library) << std::string(text.begin(), text.end());
            ASSERT_EQ(tryStrToFloat(std::string(text.begin(), text.end())), library)  // bytes: 8 digits a step
                << std::string(text.begin(), text.end());
        }
    }
    // The edge list is written with '.', so the separator is reset after the random loop.
    setDecimalSeparator(u'.');
    // Also covers double's smallest subnormal and largest finite value, values next to double's
    // normal minimum, and the ends of long double's range.
    for (const char16_t* edge :
         {u"9999999999999999999", u"99999999999999999999", u"18446744073709551615", u"0.0000000000000000000000000001",
          u"1e27", u"1e28", u"1e-27", u"1e-28", u"123456789012345678.9e-27", u"-0", u"-0.0e5", u"0e99999",
          u"000000000000000000000000000001", u"4.9406564584124654e-324", u"1.7976931348623157e308",
          u"0.1", u"0.3", u"2.2250738585072011e-308", u"9007199254740993", u"1e-4951", u"1.18973149535723176e+4932"})
    {
        // Each edge is ASCII, so narrowing unit by unit keeps the text.
        const std::string bytes(edge, edge + std::char_traits<char16_t>::length(edge));
        EXPECT_EQ(tryStrToFloat(edge), tryStrToFloatByCLibrary(edge)) << bytes;
        EXPECT_EQ(tryStrToFloat(bytes), tryStrToFloatByCLibrary(edge)) << bytes;
    }
    // -0 equals +0 under EXPECT_EQ, so only signbit shows the sign survives.
    EXPECT_TRUE(std::signbit(*tryStrToFloat(u"-0")));
}
