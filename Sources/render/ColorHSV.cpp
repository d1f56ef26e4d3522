// Hue, saturation and brightness of colours, both ways.

#include "render/Color.h"

#include <cmath>

namespace orvel {

void Color::asHSV(double& hue, double& saturation, double& brightness, bool unitRange) const
{
    float r = red, g = green, b = blue;
    // Red wins every tie that involves it, green a tie with blue.
    float largest, smaller;
    int sector;
    if (b > g && b > r) {
        largest = b;
        smaller = std::fmin(r, g);
        sector = 4;
    } else if (g > r) {
        largest = g;
        smaller = std::fmin(r, b);
        sector = 2;
    } else {
        largest = r;
        smaller = std::fmin(g, b);
        sector = 0;
    }
    brightness = largest;
    // Black would divide by zero below. Its brightness is already 0, so skipping the final scaling
    // changes nothing.
    if (largest == 0) {
        saturation = 0;
        hue = 0;
        return;
    }
    float spread = largest - smaller;
    if (spread == 0) {
        saturation = 0;
        hue = 0;
    } else {
        saturation = double(spread) / double(largest);
        // The offset lies in -1..1 around the sector. Red 1, green 0, blue 0.5 gives -0.5, so -30
        // degrees, which is lifted to 330.
        float numerator = sector == 4 ? r - g : sector == 2 ? b - r : g - b;
        hue = double(numerator) / double(spread) + sector;
    }
    hue *= 60;
    if (hue < 0)
        hue += 360;
    if (!unitRange)
        brightness /= 255;
}

bool Color::fromHSVInSector(double hue, double saturation, double brightness, Color& out)
{
    double v = brightness;
    // Black and greys are settled before the hue is looked at, so they succeed with any hue.
    if (v == 0) {
        out = { 1, 0, 0, 0 };
        return true;
    }
    if (saturation == 0) {
        out = { 1, float(v), float(v), float(v) };
        return true;
    }
    double x = hue / 60;
    double sector = std::floor(x);
    // Negated so that a NaN hue is refused too, before the cast to int.
    if (!(sector >= -1 && sector <= 6))
        return false;
    // Hue 90 at full saturation and brightness has sector 1 and f = 0.5, so p = 0, q = 0.5 and the
    // colour is (0.5, 1, 0).
    double f = x - sector;
    double p = v * (1 - saturation);
    double q = v * (1 - saturation * f);
    double t = v * (1 - saturation * (1 - f));
    auto rgb = [&out](double r, double g, double b) { out = { 1, float(r), float(g), float(b) }; };
    switch (int(sector)) {
    case 0:
    case 6:
        rgb(v, t, p);
        break;
    case 1:
        rgb(q, v, p);
        break;
    case 2:
        rgb(p, v, t);
        break;
    case 3:
        rgb(p, q, v);
        break;
    case 4:
        rgb(t, p, v);
        break;
    // Sectors 5 and -1, the same stretch one turn apart, as 0 and 6 are.
    default:
        rgb(v, p, q);
        break;
    }
    return true;
}

Color Color::fromHSV(double hue, double saturation, double brightness)
{
    // A typed hue may lie anywhere; a hue that is no number counts as 0.
    double turned = std::isfinite(hue) ? std::fmod(hue, 360.0) : 0.0;
    // fmod keeps the sign: -30 becomes 330. A tiny negative hue can round to exactly 360, which
    // sector 6 accepts, so the call below always writes the colour.
    if (turned < 0)
        turned += 360;
    Color color;
    fromHSVInSector(turned, saturation, brightness, color);
    return color;
}

} // namespace orvel
