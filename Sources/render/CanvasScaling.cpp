#include "render/Canvas.h"
#include "render/VectorSupport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

namespace orvel {

namespace {

// The steps of the box filter along one side: step i reads source index min(i, size - 1) and
// adds it to the cell trunc(position), the position growing by the scale factor (below 1) in
// single precision. firstStep[cell] .. firstStep[cell + 1] are the steps of a cell.
std::vector<int32_t> boxSteps(int32_t destinationSize, float factor)
{
    std::vector<int32_t> firstStep(size_t(destinationSize) + 1, 0);
    float end = float(destinationSize);
    int32_t step = 0;
    int32_t cell = -1;
    for (float position = 0; position < end; position += factor, ++step) {
        auto reached = int32_t(position);
        while (cell < reached)
            firstStep[size_t(++cell)] = step;
    }
    while (cell < destinationSize)
        firstStep[size_t(++cell)] = step;
    return firstStep;
}

// The hot loop of shrinking: one source row added to the column sums, red and blue in one
// word, alpha and green in the other. Built twice, the AVX2 variant being several times faster.
[[gnu::always_inline]] inline void addRowInLanesLoop(
    const uint32_t* row, int32_t count, uint32_t* redBlue, uint32_t* alphaGreen)
{
    for (int32_t x = 0; x < count; ++x) {
        uint32_t pixel = row[x];
        redBlue[x] += pixel & 0x00FF00FFu;
        alphaGreen[x] += pixel >> 8 & 0x00FF00FFu;
    }
}

[[gnu::target("avx2")]] void addRowInLanesAVX2(
    const uint32_t* row, int32_t count, uint32_t* redBlue, uint32_t* alphaGreen)
{
    addRowInLanesLoop(row, count, redBlue, alphaGreen);
}

void addRowInLanes(const uint32_t* row, int32_t count, uint32_t* redBlue, uint32_t* alphaGreen)
{
    if (hostHasAVX2())
        addRowInLanesAVX2(row, count, redBlue, alphaGreen);
    else
        addRowInLanesLoop(row, count, redBlue, alphaGreen);
}

// Rows are summed two channels to a word, in 16-bit lanes: 257 rows of 255 fit in a lane.
constexpr int32_t rowsPerLaneSum = 257;

// Averages the source pixels that fall into each destination cell. The sums are kept in
// integers: the same values the single-precision sums have while those are exact, and exact
// beyond that. Each cell's columns are summed down its rows first, then across.
void shrinkWithBox(
    const uint32_t* source, int32_t sw, int32_t sh, uint32_t* destination, int32_t dw, int32_t dh, float sx, float sy)
{
    std::vector<int32_t> columnSteps = boxSteps(dw, sx);
    std::vector<int32_t> rowSteps = boxSteps(dh, sy);
    std::vector<uint32_t> laneSums(size_t(sw) * 2);
    uint32_t* redBlue = laneSums.data();
    uint32_t* alphaGreen = redBlue + sw;
    std::vector<uint32_t> sums(size_t(sw) * 4);
    uint32_t* alphaSums = sums.data();
    uint32_t* redSums = alphaSums + sw;
    uint32_t* greenSums = redSums + sw;
    uint32_t* blueSums = greenSums + sw;

    for (int32_t cellY = 0; cellY < dh; ++cellY) {
        std::fill(sums.begin(), sums.end(), 0u);
        int32_t firstRow = rowSteps[size_t(cellY)], endRow = rowSteps[size_t(cellY) + 1];
        for (int32_t chunk = firstRow; chunk < endRow; chunk += rowsPerLaneSum) {
            std::fill(laneSums.begin(), laneSums.end(), 0u);
            for (int32_t step = chunk; step < std::min(chunk + rowsPerLaneSum, endRow); ++step)
                addRowInLanes(source + ptrdiff_t(std::min(step, sh - 1)) * sw, sw, redBlue, alphaGreen);
            for (int32_t x = 0; x < sw; ++x) {
                alphaSums[x] += alphaGreen[x] >> 16;
                greenSums[x] += alphaGreen[x] & 0xFFFF;
                redSums[x] += redBlue[x] >> 16;
                blueSums[x] += redBlue[x] & 0xFFFF;
            }
        }

        uint32_t* target = destination + ptrdiff_t(cellY) * dw;
        for (int32_t cellX = 0; cellX < dw; ++cellX) {
            int32_t firstColumn = columnSteps[size_t(cellX)], endColumn = columnSteps[size_t(cellX) + 1];
            uint64_t alpha = 0, red = 0, green = 0, blue = 0;
            for (int32_t step = firstColumn; step < endColumn; ++step) {
                int32_t x = std::min(step, sw - 1);
                alpha += alphaSums[x];
                red += redSums[x];
                green += greenSums[x];
                blue += blueSums[x];
            }
            auto count = int64_t(endRow - firstRow) * (endColumn - firstColumn);
            if (count == 0) {
                target[cellX] = 0;
                continue;
            }
            float inverse = 1.0f / float(count);
            auto average = [inverse](uint64_t sum) { return std::min(uint32_t(float(sum) * inverse), 255u); };
            target[cellX] = average(alpha) << 24 | average(red) << 16 | average(green) << 8 | average(blue);
        }
    }
}

struct Channels {
    float alpha, red, green, blue;

    explicit Channels(uint32_t pixel)
        : alpha(float(pixel >> 24))
        , red(float(pixel >> 16 & 0xFF))
        , green(float(pixel >> 8 & 0xFF))
        , blue(float(pixel & 0xFF))
    {
    }

    // Moves towards other by fraction, channel by channel.
    void moveTowards(const Channels& other, float fraction)
    {
        alpha += (other.alpha - alpha) * fraction;
        red += (other.red - red) * fraction;
        green += (other.green - green) * fraction;
        blue += (other.blue - blue) * fraction;
    }
};

// One destination row of sums and counts, flushed into the destination when the walk moves on
// to the next row.
class RowAccumulator {
public:
    explicit RowAccumulator(int32_t width)
        : m_cells(size_t(width))
    {
    }

    void add(int32_t column, const Channels& value)
    {
        Cell& cell = m_cells[size_t(column)];
        cell.alpha += value.alpha;
        cell.red += value.red;
        cell.green += value.green;
        cell.blue += value.blue;
        cell.count += 1;
    }

    void flushInto(uint32_t* row)
    {
        for (size_t i = 0; i < m_cells.size(); ++i) {
            Cell& cell = m_cells[i];
            if (cell.count == 0) {
                row[i] = 0;
                continue;
            }
            float inverse = 1.0f / cell.count;
            auto average = [inverse](float sum) {
                float value = sum * inverse;
                return value > 0 ? std::min(uint32_t(value), 255u) : 0u;
            };
            row[i]
                = average(cell.alpha) << 24 | average(cell.red) << 16 | average(cell.green) << 8 | average(cell.blue);
            cell = {};
        }
    }

private:
    struct Cell {
        float alpha { 0 }, red { 0 }, green { 0 }, blue { 0 }, count { 0 };
    };
    std::vector<Cell> m_cells;
};

// Enlarging in at least one direction: an enlarged direction is interpolated (one destination
// pixel per step), a shrunk one averaged, one at exactly 1 taken one for one.
void resample(
    const uint32_t* source, int32_t sw, int32_t sh, uint32_t* destination, int32_t dw, int32_t dh, float sx, float sy)
{
    float fsw = float(sw), fsh = float(sh), fdw = float(dw), fdh = float(dh);
    float kx = fsw / fdw, ky = fsh / fdh;
    bool enlargeX = sx > 1, enlargeY = sy > 1;
    RowAccumulator accumulator(dw);
    int32_t accumulatedRow = 0;

    float q = 0;
    for (float v = 0; v < fdh;) {
        auto cellY = int32_t(v);
        if (cellY != accumulatedRow) {
            accumulator.flushInto(destination + ptrdiff_t(accumulatedRow) * dw);
            accumulatedRow = cellY;
        }
        auto row = int32_t(q);
        float fq = q - float(row);
        const uint32_t* sourceRow = source + ptrdiff_t(row) * sw;
        const uint32_t* rowBelow = q + 1 < fsh ? sourceRow + sw : nullptr;

        float p = 0;
        for (float u = 0; u < fdw;) {
            auto column = int32_t(p);
            float fp = p - float(column);
            bool hasRight = p + 1 < fsw;
            Channels value(sourceRow[column]);
            if (enlargeX && enlargeY) {
                if (hasRight)
                    value.moveTowards(Channels(sourceRow[column + 1]), fp);
                if (rowBelow) {
                    Channels below(rowBelow[column]);
                    if (hasRight)
                        below.moveTowards(Channels(rowBelow[column + 1]), fp);
                    value.moveTowards(below, fq);
                }
            } else if (enlargeX) {
                if (hasRight)
                    value.moveTowards(Channels(sourceRow[column + 1]), fp);
            } else if (enlargeY) {
                if (rowBelow)
                    value.moveTowards(Channels(rowBelow[column]), fq);
            }
            accumulator.add(int32_t(u), value);

            if (enlargeX) {
                p += kx;
                u += 1;
            } else {
                u += sx;
                p += 1;
            }
            if (p >= fsw)
                p = fsw - 1;
        }

        if (enlargeY) {
            q += ky;
            v += 1;
        } else {
            v += sy;
            q += 1;
        }
        if (q >= fsh)
            q = fsh - 1;
    }
    accumulator.flushInto(destination + ptrdiff_t(accumulatedRow) * dw);
}

} // namespace

void Canvas::fitProportionally(int32_t sourceWidth, int32_t sourceHeight, int32_t maxWidth, int32_t maxHeight,
    int32_t& fittedWidth, int32_t& fittedHeight)
{
    // In 64 bits, and no division by a side that came out 0.
    int64_t sw = sourceWidth, sh = sourceHeight, mw = maxWidth, mh = maxHeight;
    int64_t nw = 0, nh = 0;
    if (sw > sh) {
        nh = sh * mw / sw;
        nw = mw;
        if (mh < nh) {
            nw = nh != 0 ? mw * mh / nh : 0;
            nh = mh;
        }
    } else if (sh > 0) {
        nw = sw * mh / sh;
        nh = mh;
        if (nw > mw) {
            nh = nw != 0 ? mh * mw / nw : 0;
            nw = mw;
        }
    }
    fittedWidth = int32_t(std::clamp<int64_t>(nw, INT32_MIN, INT32_MAX));
    fittedHeight = int32_t(std::clamp<int64_t>(nh, INT32_MIN, INT32_MAX));
}

void Canvas::producePropScaled(Canvas* source, int32_t maxWidth, int32_t maxHeight)
{
    if (!source || source == this)
        return;
    int32_t sw = source->width(), sh = source->height();
    if (sw == 0 || sh == 0) {
        setSize(0, 0);
        return;
    }
    int32_t nw, nh;
    fitProportionally(sw, sh, maxWidth, maxHeight, nw, nh);
    setSize(nw, nh);
    draw(source, Rectangle { 0, 0, float(sw), float(sh) }, Rectangle { 0, 0, float(nw), float(nh) }, BlendFunc::One,
        BlendFunc::Zero, allChannelsMask);
}

void Canvas::produceAntialiasedPropScaled(Canvas* source, int32_t maxWidth, int32_t maxHeight)
{
    if (!source || source == this)
        return;
    int32_t sw = source->width(), sh = source->height();
    if (sw == 0 || sh == 0) {
        setSize(0, 0);
        return;
    }
    int32_t nw, nh;
    fitProportionally(sw, sh, maxWidth, maxHeight, nw, nh);
    setSize(nw, nh);
    drawAntiAliasedScaled(source);
}

bool Canvas::drawAntiAliasedScaled(Canvas* source)
{
    if (!source || source == this)
        return false;
    if (source->width() == width() && source->height() == height()) {
        drawFull(source, 0, 0, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
        return true;
    }

    const uint32_t* sourcePixels = source->lockPixels(true);
    uint32_t* pixels = lockPixels(false);
    int32_t sw = source->width(), sh = source->height(), dw = width(), dh = height();
    bool done = false;
    // With no source pixel there is nothing to scale; the canvas is left as it is. An empty
    // canvas has nothing to receive. Neither ever divides by zero below.
    if (sw > 0 && sh > 0 && dw > 0 && dh > 0) {
        float sx = float(dw) / float(sw), sy = float(dh) / float(sh);
        try {
            if (sx < 1 && sy < 1)
                shrinkWithBox(sourcePixels, sw, sh, pixels, dw, dh, sx, sy);
            else
                resample(sourcePixels, sw, sh, pixels, dw, dh, sx, sy);
            done = true;
        } catch (const std::bad_alloc&) {
            done = false;
        }
    } else {
        done = sw > 0 && sh > 0;
    }
    unlockPixels();
    source->unlockPixels();
    return done;
}

} // namespace orvel
