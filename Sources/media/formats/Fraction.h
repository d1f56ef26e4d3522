#pragma once

#include "core/String.h"

#include <cstdint>

namespace orvel {

// A small rational number for the display of EXIF rationals (exposure times, resolutions).
// Every constructor and assignment leaves it simplified; the denominator is never 0.
// Negative values are never reduced: -0.33 stays -33000/100000, as cameras' texts expect.
class fraction {
public:
    fraction() = default;
    fraction(int num, int den);
    // num = value x 100000 computed in float and truncated, den = 100000.
    explicit fraction(float value);
    fraction(const fraction& other);

    fraction& operator=(const fraction& other);
    fraction& operator=(float value);

    void simplify();
    // The product a x b: the common denominator of addition and subtraction.
    static int lcm(int a, int b);
    float fractofloat() const;

    fraction operator+(fraction other) const;
    fraction operator-(fraction other) const;
    fraction operator*(fraction other) const;
    // Division by a zero numerator gives the numerator over 1, never a zero denominator.
    fraction operator/(fraction other) const;
    bool operator==(fraction other) const;
    bool operator!=(fraction other) const;
    bool operator<(fraction other) const;
    bool operator<=(fraction other) const;
    bool operator>(fraction other) const;
    bool operator>=(fraction other) const;

    int num { 0 };
    int den { 1 };
};

// Truncation toward zero into 32 bits: values beyond 64 bits saturate, the rest wrap modulo
// 2^32 (an unsigned EXIF rational 0xFFFFFFFF reads as -1); NaN gives 0.
int32_t truncateToInt32(double value);

// The rational form of a float: the common video frame times by range, whole values from 16
// up, otherwise a fifth-decimal fraction. The text is not used.
fraction rationalFromFloat(float value, String text);
// The display text of a rational; `value` stands in when the rational is awkward.
String rationalToString(fraction r, float value);
// rationalToString of rationalFromFloat, simplified once more.
String rationalText(float value);

} // namespace orvel
