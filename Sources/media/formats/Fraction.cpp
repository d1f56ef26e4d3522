/*
 * Does fraction arithmetic on 32-bit parts and turns float values into fractions and text.
 * Constructors and assignments replace a zero denominator by 1 and reduce, so operators can pass
 * them raw results. rationalText joins the two conversions: rationalFromFloat picks the fraction,
 * rationalToString its spelling.
 */
#include "media/formats/Fraction.h"

#include <cmath>
#include <numeric>
#include <string>

namespace orvel {

namespace {

// Products and sums in 64 bits, narrowed the way 32-bit hardware arithmetic wraps.
int32_t wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint64_t>(value)); }

String decimal(long long value) { return String(std::to_string(value).c_str()); }

} // namespace

int32_t truncateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    // Just below the 64-bit limit, since converting a larger double is undefined. Values beyond it
    // wrap like the ends of the range: infinity gives -1, negative infinity 0.
    constexpr double limit = 9.2e18;
    if (value >= limit)
        return wrap(INT64_MAX);
    if (value <= -limit)
        return wrap(INT64_MIN);
    return wrap(static_cast<int64_t>(value));
}

fraction::fraction(int numerator, int denominator)
    : num(numerator)
    , den(denominator == 0 ? 1 : denominator)
{
    simplify();
}

fraction::fraction(float value) { *this = value; }

fraction::fraction(const fraction& other)
    : num(other.num)
    , den(other.den == 0 ? 1 : other.den)
{
    simplify();
}

fraction& fraction::operator=(const fraction& other)
{
    num = other.num;
    den = other.den == 0 ? 1 : other.den;
    simplify();
    return *this;
}

fraction& fraction::operator=(float value)
{
    // 0.5 becomes 50000/100000 and then 1/2.
    num = truncateToInt32(value * 100000.0f);
    den = 100000;
    simplify();
    return *this;
}

// Trial division by every common factor, which the greatest common divisor does in one step
// with the same result (and without a numerator-long search for whole values).
void fraction::simplify()
{
    if (num == 0) {
        // One form for zero, as == compares both parts.
        den = 1;
        return;
    }
    // Negative fractions stay unreduced: -2/4 remains -2/4.
    if (num == 1 || num < 0)
        return;
    int64_t divisor = std::gcd(int64_t(num), int64_t(den));
    if (divisor > 1) {
        num = int(num / divisor);
        den = int(den / divisor);
    }
}

// The plain product, not the least multiple: 4 and 6 give 24. 1/4 + 1/6 is then 10/24, which the
// constructor reduces to 5/12.
int fraction::lcm(int a, int b) { return wrap(int64_t(a) * b); }

float fraction::fractofloat() const { return float(num) / float(den); }

fraction fraction::operator+(fraction other) const
{
    if (den == other.den)
        return fraction(wrap(int64_t(num) + other.num), den);
    int common = lcm(den, other.den);
    if (common == 0)
        return fraction(wrap(int64_t(num) + other.num), 1);
    return fraction(wrap(int64_t(num) * (common / den) + int64_t(other.num) * (common / other.den)), common);
}

fraction fraction::operator-(fraction other) const
{
    // Negated in 64 bits, because the smallest int has no positive counterpart.
    other.num = wrap(-int64_t(other.num));
    return *this + other;
}

fraction fraction::operator*(fraction other) const
{
    return fraction(wrap(int64_t(num) * other.num), wrap(int64_t(den) * other.den));
}

fraction fraction::operator/(fraction other) const
{
    return fraction(wrap(int64_t(num) * other.den), wrap(int64_t(den) * other.num));
}

bool fraction::operator==(fraction other) const { return num == other.num && den == other.den; }
bool fraction::operator!=(fraction other) const { return !(*this == other); }
// Cross-multiplied, so nothing is rounded: 1/3 < 1/2 because 2 < 3. The order holds only for
// positive denominators.
bool fraction::operator<(fraction other) const { return int64_t(num) * other.den < int64_t(other.num) * den; }
bool fraction::operator<=(fraction other) const { return int64_t(num) * other.den <= int64_t(other.num) * den; }
bool fraction::operator>(fraction other) const { return int64_t(num) * other.den > int64_t(other.num) * den; }
bool fraction::operator>=(fraction other) const { return int64_t(num) * other.den >= int64_t(other.num) * den; }

fraction rationalFromFloat(float value, String)
{
    double v = value;
    // The ranges catch rounded values of common fractions: 1/30 as a float would otherwise end as
    // 3333/100000.
    if (v >= 0.0333 && v <= 0.0334)
        return fraction(1, 30);
    if (v >= 0.066 && v <= 0.067)
        return fraction(1, 15);
    if (v >= 0.076 && v <= 0.077)
        return fraction(1, 13);
    if (v >= 0.0166 && v <= 0.0167)
        return fraction(1, 60);
    if (v >= 0.0111 && v <= 0.0112)
        return fraction(1, 90);
    // Whole numbers from here on. The small addition lifts 29.9995 to 30, while 29.97 is cut to
    // 29.
    if (v >= 16.0)
        return fraction(truncateToInt32(v + 0.001), 1);
    return fraction(value);
}

String rationalToString(fraction r, float value)
{
    // Numerators above 10 are written from `value`, not as a fraction: 0.75 gives "3/4", but 12.5
    // is 25/2 and takes this path.
    if (r.num > 10 && r.den != 0) {
        if (r.den == 1)
            return decimal(r.num);
        String text;
        text.assign(double(value), 3);
        return text;
    }
    if (r.den == 1)
        return decimal(r.num);
    // Serves negative whole values, which simplify leaves alone: -200000/100000 is written "-2".
    if (r.den != 0 && int64_t(r.num) % r.den == 0)
        return decimal(int64_t(r.num) / r.den);
    if (r.den == 0 && r.num == 0)
        return String("0");
    return String((std::to_string(r.num) + "/" + std::to_string(r.den)).c_str());
}

String rationalText(float value)
{
    fraction r = rationalFromFloat(value, String());
    r.simplify();
    return rationalToString(r, value);
}

} // namespace orvel
