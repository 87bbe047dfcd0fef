/*
 * Keeps an exact decimal sum of doubles and 64-bit integers. Each double becomes digits ×
 * 10^exponent, read from its shortest scientific to_chars text. AddDecimal folds each term into a
 * 128-bit mantissa at a common scale, raising the scale to the term's fraction digits. On any
 * overflow the whole sum moves into a heap-allocated Wide fixed-point number in base 10^9, which
 * then takes every later term. ToInt64 and Nearest read whichever form is active, and Release
 * frees the Wide part.
 */
#include "data/sqlite/DecimalSum.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// All ones shifted right once: 2^127 - 1.
constexpr Int128 kInt128Max = Int128(~UInt128(0) >> 1);
constexpr int kMaxPower = 38; // 10^38 is the largest power of ten below 2^127

Int128 Power10(int n)
{
    Int128 result = 1;
    while (n-- > 0)
        result *= 10;
    return result;
}

const Int128 *PowersOf10()
{
    // Built once, on the first call. The struct wrapper lets the lambda return the array by value.
    static const auto table = [] {
        struct Table {
            Int128 values[kMaxPower + 1];
        } t{};
        for (int i = 0; i <= kMaxPower; ++i)
            t.values[i] = Power10(i);
        return t;
    }();
    return table.values;
}

UInt128 Magnitude(Int128 value)
{
    // Negating in unsigned arithmetic lets -2^127 give 2^127 without signed overflow.
    return value < 0 ? UInt128(0) - UInt128(value) : UInt128(value);
}

// value * factor for factor > 0, or false when it leaves 128 bits.
bool MultiplyChecked(Int128 value, Int128 factor, Int128 *result)
{
    // The product leaves 128 bits exactly when the magnitude exceeds floor(max / factor); for
    // example, with factor 10 any magnitude above floor((2^127 - 1) / 10) is refused.
    if (Magnitude(value) > UInt128(kInt128Max / factor))
        return false;
    *result = value * factor;
    return true;
}

bool AddChecked(Int128 a, Int128 b, Int128 *result)
{
    // Tests against the limits before adding, because signed overflow is undefined; -kInt128Max -
    // 1 is the lowest Int128.
    if ((b > 0 && a > kInt128Max - b) || (b < 0 && a < -kInt128Max - 1 - b))
        return false;
    *result = a + b;
    return true;
}

// A double as the decimal its shortest round-trip text shows: digits * 10^exponent.
struct Decimal {
    bool negative = false;
    uint64_t digits = 0;
    int exponent = 0;
};

bool ShortestDecimal(double value, Decimal *decimal)
{
    if (!std::isfinite(value))
        return false;
    char text[64];
    // Scientific form without a precision gives the shortest text that reads back as the same
    // double: 0.1 gives "1e-01", 2.7 gives "2.7e+00". At most 17 significant digits, so they fit
    // in uint64_t.
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    const char *p = text;
    const char *const end = written.ptr;
    Decimal d;
    if (p < end && *p == '-') {
        d.negative = true;
        ++p;
    }
    int fractionDigits = 0;
    bool inFraction = false;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            inFraction = true;
            continue;
        }
        d.digits = d.digits * 10 + uint64_t(*p - '0');
        fractionDigits += inFraction ? 1 : 0;
    }
    int exponent = 0;
    bool exponentNegative = false;
    if (p < end && *p == 'e')
        ++p;
    if (p < end && (*p == '+' || *p == '-'))
        exponentNegative = *p++ == '-';
    for (; p < end; ++p)
        exponent = exponent * 10 + (*p - '0');
    // Each fraction digit lowers the exponent by one: "2.7e+00" gives digits 27 with exponent 0 -
    // 1 = -1, so 27 × 10^-1.
    d.exponent = (exponentNegative ? -exponent : exponent) - fractionDigits;
    *decimal = d;
    return true;
}

// The digits of a magnitude, most significant first; "" for zero.
std::string DigitsOf(UInt128 value)
{
    std::string digits;
    while (value != 0) {
        digits.push_back(char('0' + int(value % 10)));
        value /= 10;
    }
    // Digits are collected least significant first, then reversed.
    return std::string(digits.rbegin(), digits.rend());
}

// The double nearest to (negative ? -1 : 1) * digits * 10^exponent; strtod rounds correctly and
// reads no locale-dependent character here.
double NearestDouble(bool negative, const std::string &digits, int64_t exponent)
{
    if (digits.empty())
        return 0.0;
    // Digits 27 with exponent -1 give "27e-1".
    const std::string text = (negative ? "-" : "") + digits + "e" + std::to_string(exponent);
    return std::strtod(text.c_str(), nullptr);
}

} // namespace

// Fixed point in base 10^9 wide enough for any sum of doubles and 64-bit integers: the lowest
// digit of the smallest double's shortest text lies at 10^-340, and 2^63 values of at most 1.8e308
// stay below 10^330. Positive and negative parts are kept apart, so adding never borrows.
struct DecimalSum::Wide {
    static constexpr int kLowest = -342; // exponent of the lowest digit kept; a multiple of 9
    static constexpr int kLimbs = 78;
    static constexpr uint64_t kBase = 1000000000;

    uint32_t parts[2][kLimbs] = {};

    void AddAt(uint32_t *limbs, int limb, uint64_t value)
    {
        while (value != 0 && limb < kLimbs) {
            // Both operands are below 10^9, so current stays below 2 × 10^9; a shifted chunk below
            // 10^17 still fits in uint64_t.
            const uint64_t current = limbs[limb] + value % kBase;
            limbs[limb] = uint32_t(current % kBase);
            value = value / kBase + current / kBase;
            ++limb;
        }
    }

    // Adds magnitude * 10^exponent to the positive or the negative part.
    void Add(bool negative, UInt128 magnitude, int exponent)
    {
        static const uint64_t shifts[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        uint32_t *limbs = parts[negative ? 1 : 0];
        // position / 9 picks the limb and position % 9 the power of ten within it. Exponent -1
        // gives position 341, limb 37 and shift 10^8, so a chunk may spill into the next limb,
        // which AddAt carries.
        const int position = exponent - kLowest;
        int limb = position / 9;
        const uint64_t shift = shifts[position % 9];
        for (; magnitude != 0; ++limb) {
            AddAt(limbs, limb, uint64_t(magnitude % kBase) * shift);
            magnitude /= kBase;
        }
    }

    // The net sum as sign, digits without leading or trailing zeros, and the exponent of the last.
    void Net(bool *negative, std::string *digits, int64_t *exponent) const
    {
        const uint32_t *a = parts[0];
        const uint32_t *b = parts[1];
        int order = 0;
        // The most significant differing limb decides which part is larger and so the sign; the
        // smaller part is then subtracted from the larger.
        for (int i = kLimbs - 1; i >= 0 && order == 0; --i)
            order = a[i] < b[i] ? -1 : a[i] > b[i] ? 1 : 0;
        *negative = order < 0;
        if (order < 0)
            std::swap(a, b);
        uint32_t net[kLimbs];
        int64_t borrow = 0;
        for (int i = 0; i < kLimbs; ++i) {
            int64_t value = int64_t(a[i]) - int64_t(b[i]) - borrow;
            borrow = value < 0 ? 1 : 0;
            net[i] = uint32_t(value + borrow * int64_t(kBase));
        }
        std::string text;
        for (int i = kLimbs - 1; i >= 0; --i) {
            char limb[10];
            // Every limb prints as exactly nine digits, so the concatenation is the whole number,
            // its last digit at 10^kLowest.
            std::snprintf(limb, sizeof limb, "%09u", unsigned(net[i]));
            text += limb;
        }
        const size_t first = text.find_first_not_of('0');
        if (first == std::string::npos) {
            digits->clear();
            *exponent = 0;
            return;
        }
        const size_t last = text.find_last_not_of('0');
        *digits = text.substr(first, last - first + 1);
        *exponent = int64_t(kLowest) + int64_t(text.size() - 1 - last);
    }
};

namespace {

void AddDecimal(DecimalSum &sum, bool negative, UInt128 magnitude, int exponent)
{
    // Zero terms are skipped, so a sum of zeros stays at mantissa 0 and scale 0.
    if (magnitude == 0)
        return;
    if (!sum.wide) {
        // Sum 2.9 is mantissa 29 at scale 1; adding 25e-2 gives newScale 2 and shift 0, so 290 +
        // 25 = 315. Adding the integer 3 then keeps scale 2 and shift 2, so the term is 300.
        const int newScale = exponent < 0 && -exponent > sum.scale ? -exponent : sum.scale;
        const int shift = exponent + newScale;
        Int128 mantissa = sum.mantissa;
        Int128 term = 0;
        // The scale and shift must index the power table, the existing mantissa is rescaled, then
        // the term is scaled and added, each step checked.
        const bool fits = newScale <= kMaxPower && shift <= kMaxPower && magnitude <= UInt128(kInt128Max)
                          && (newScale == sum.scale || MultiplyChecked(mantissa, PowersOf10()[newScale - sum.scale], &mantissa))
                          && MultiplyChecked(Int128(magnitude), PowersOf10()[shift], &term)
                          && AddChecked(mantissa, negative ? -term : term, &mantissa);
        if (fits) {
            sum.mantissa = mantissa;
            sum.scale = newScale;
            return;
        }
        // On failure only the local copies changed, so the unchanged narrow sum moves into Wide
        // before the term is added there.
        sum.wide = new DecimalSum::Wide;
        sum.wide->Add(sum.mantissa < 0, Magnitude(sum.mantissa), -sum.scale);
    }
    sum.wide->Add(negative, magnitude, exponent);
}

} // namespace

bool DecimalSum::AddDouble(double value)
{
    Decimal decimal;
    if (!ShortestDecimal(value, &decimal))
        return false;
    AddDecimal(*this, decimal.negative, decimal.digits, decimal.exponent);
    return true;
}

void DecimalSum::AddInteger(int64_t value)
{
    // Magnitude also covers INT64_MIN.
    AddDecimal(*this, value < 0, Magnitude(value), 0);
}

bool DecimalSum::ToInt64(int64_t *result) const
{
    if (wide) {
        bool negative = false;
        std::string digits;
        int64_t exponent = 0;
        wide->Net(&negative, &digits, &exponent);
        // Trailing zeros are stripped, so a negative exponent means a fraction. More than 19
        // digits cannot fit in 64 bits.
        if (exponent < 0 || int64_t(digits.size()) + exponent > 19)
            return false;
        UInt128 magnitude = 0;
        for (const char c : digits)
            magnitude = magnitude * 10 + UInt128(c - '0');
        for (int64_t i = 0; i < exponent; ++i)
            magnitude *= 10;
        // The negative side reaches 2^63, the positive side only 2^63 - 1.
        const UInt128 limit = negative ? UInt128(INT64_MAX) + 1 : UInt128(INT64_MAX);
        if (magnitude > limit)
            return false;
        *result = negative ? int64_t(UInt128(0) - magnitude) : int64_t(magnitude);
        return true;
    }
    const Int128 unit = PowersOf10()[scale];
    // For 0.2 + 2.7 - 2.9 the mantissa is 2 + 27 - 29 = 0 at scale 1, which divides evenly, giving
    // the integer 0.
    if (mantissa % unit != 0)
        return false;
    const Int128 whole = mantissa / unit;
    if (whole > INT64_MAX || whole < INT64_MIN)
        return false;
    *result = int64_t(whole);
    return true;
}

double DecimalSum::Nearest() const
{
    if (wide) {
        bool negative = false;
        std::string digits;
        int64_t exponent = 0;
        wide->Net(&negative, &digits, &exponent);
        return NearestDouble(negative, digits, exponent);
    }
    // Both operands exact in a double: one division rounds correctly.
    constexpr Int128 exactLimit = Int128(1) << 53;
    // A mantissa within 2^53 and 10^scale up to 10^22 are both exact doubles, and a single IEEE
    // division is correctly rounded.
    if (scale <= 22 && mantissa <= exactLimit && mantissa >= -exactLimit) {
        static const double powers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        return double(mantissa) / powers[scale];
    }
    return NearestDouble(mantissa < 0, DigitsOf(Magnitude(mantissa)), -int64_t(scale));
}

void DecimalSum::Release()
{
    // Clearing the pointer makes a second call do nothing.
    delete wide;
    wide = nullptr;
}
