/*
 * Resamples a picture in two steps, along each source row and then down the rows, as weighted sums
 * that are divided out at the end. start() works out which source pixels feed each target and must
 * come first; addPixels() reduces a row to the target width and adds it to the targets it touches.
 * In order, m_sums is a ring whose rows are written once their last source row has come, so rows
 * must arrive whole and top to bottom. Otherwise each target row keeps its sums until finish().
 */
#include "platform/linux/RowShrinker.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// The scaler places each target pixel on the source in 16.16 fixed point and picks its
// weights at the nearest sixteenth of a pixel below.
constexpr int scaleShift = 16;
constexpr int subsampleBits = 4;
constexpr int subsamples = 1 << subsampleBits;

// Left by the float sums' error; far below the scaler's own rounding.
constexpr float roundingSlack = 1.0f / 64;

uint32_t word(unsigned alpha, unsigned red, unsigned green, unsigned blue)
{
    return alpha << 24 | red << 16 | green << 8 | blue;
}

// The weights of the source pixels from a target pixel's first one on, `fraction` of a pixel
// into it: shrinking, the part of each inside the target's box; enlarging, a linear blend
// of two neighbours.
std::vector<double> tapWeights(double scale, double fraction)
{
    std::vector<double> weights;
    if (scale > 1.0) {
        weights = { 1 - fraction, fraction };
        return weights;
    }
    // The box is 1/scale source pixels wide. At scale 0.4 and fraction 0.5 it runs from 0.5 to 3,
    // giving 0.2, 0.4, 0.4 and 0 over four taps, which add up to 1.
    double end = fraction + 1 / scale;
    int count = int(std::ceil(1.0 + 1.0 / scale));
    for (int i = 0; i < count; ++i) {
        double from = std::max(double(i), fraction), to = std::min(i + 1.0, end);
        weights.push_back(to > from ? (to - from) * scale : 0.0);
    }
    return weights;
}

} // namespace

void RowShrinker::Taps::build(int sourceSize, int size)
{
    first.assign(size_t(size), 0);
    count.assign(size_t(size), 0);
    offset.assign(size_t(size), 0);
    weights.clear();
    double scale = double(size) / sourceSize;
    auto step = int64_t(double(1 << scaleShift) / scale);
    // Enlarging, pixel centres are aligned, so the first position is negative: from 2 pixels to 4
    // it is -16384, a quarter pixel before the edge.
    int64_t start = scale > 1.0 ? int64_t(std::floor(0.5 * (1 / scale - 1) * (1 << scaleShift))) : 0;
    std::vector<double> merged;
    for (int i = 0; i < size; ++i) {
        int64_t position = start + int64_t(i) * step;
        auto firstSource = int(position >> scaleShift);
        // The shift rounds down below zero too, so the fraction stays within 0 to 15: -16384 gives
        // source -1 and 12 sixteenths, whose weights 0.25 and 0.75 both land on pixel 0.
        int fraction = int(position >> (scaleShift - subsampleBits)) & (subsamples - 1);
        std::vector<double> raw = tapWeights(scale, double(fraction) / subsamples);
        // Beyond an edge, the edge pixel again.
        int low = std::clamp(firstSource, 0, sourceSize - 1);
        int high = std::clamp(firstSource + int(raw.size()) - 1, 0, sourceSize - 1);
        merged.assign(size_t(high - low + 1), 0.0);
        for (size_t k = 0; k < raw.size(); ++k)
            merged[size_t(std::clamp(firstSource + int(k), 0, sourceSize - 1) - low)] += raw[k];
        size_t from = 0, to = merged.size();
        while (from + 1 < to && merged[from] <= 0)
            ++from;
        // A zero tap at the end would hold a target row back for a source row that adds nothing to
        // it.
        while (to - 1 > from && merged[to - 1] <= 0)
            --to;
        first[size_t(i)] = low + int(from);
        count[size_t(i)] = int(to - from);
        offset[size_t(i)] = int(weights.size());
        for (size_t k = from; k < to; ++k)
            weights.push_back(float(merged[k]));
    }
}

int64_t RowShrinker::workingBytes(int sourceWidth, int sourceHeight, int width, int height, bool inOrder)
{
    if (sourceWidth == width && sourceHeight == height)
        return 0;
    int64_t taps = (int64_t(sourceWidth) + sourceHeight + 3 * (int64_t(width) + height)) * 4 * 4;
    int64_t rowBytes = int64_t(width) * sumFloats * 4;
    int64_t keptRows = inOrder ? int64_t(sourceHeight) / std::max(height, 1) + 3 : height;
    return taps + rowBytes * (keptRows + 1);
}

// Keeps `out` for later writes: it must hold width x height words and stay valid until the last
// row is written.
void RowShrinker::start(int sourceWidth, int sourceHeight, uint32_t* out, int width, int height, bool alpha, bool inOrder)
{
    m_out = out;
    m_sourceWidth = sourceWidth;
    m_sourceHeight = sourceHeight;
    m_width = width;
    m_height = height;
    m_alpha = alpha;
    m_inOrder = inOrder;
    m_nextEmitted = 0;
    m_identity = sourceWidth == width && sourceHeight == height;
    if (m_identity) {
        // Rows that are never given must read as transparent, and emit() does not run at equal
        // sizes.
        std::fill(out, out + size_t(width) * size_t(height), 0u);
        return;
    }
    m_columns.build(sourceWidth, width);
    m_rows.build(sourceHeight, height);

    // Counts go one place up, so that the running total turns them into start offsets. From 5 rows
    // to 2, the targets span rows 0 to 2 and 2 to 4, and the table becomes 0, 1, 2, 4, 5, 6:
    // source row 2 owns entries 2 and 3.
    m_rowTargets.assign(size_t(sourceHeight) + 1, 0);
    for (int y = 0; y < height; ++y)
        for (int k = 0; k < m_rows.count[size_t(y)]; ++k)
            ++m_rowTargets[size_t(m_rows.first[size_t(y)] + k) + 1];
    for (size_t y = 1; y < m_rowTargets.size(); ++y)
        m_rowTargets[y] += m_rowTargets[y - 1];
    m_rowTarget.resize(size_t(m_rowTargets.back()));
    m_rowWeight.resize(m_rowTarget.size());
    std::vector<int> filled(m_rowTargets.begin(), m_rowTargets.end() - 1);
    for (int y = 0; y < height; ++y)
        for (int k = 0; k < m_rows.count[size_t(y)]; ++k) {
            int& at = filled[size_t(m_rows.first[size_t(y)] + k)];
            m_rowTarget[size_t(at)] = y;
            m_rowWeight[size_t(at)] = m_rows.weights[size_t(m_rows.offset[size_t(y)] + k)];
            ++at;
        }

    // In order, a target row is summed from its first source row to its last: only the rows
    // whose spans overlap are kept at once.
    m_keptRows = height;
    if (inOrder) {
        m_keptRows = 1;
        // `later` is the furthest target that starts by y's last source row. The widest such group
        // sets the ring's size, so the target that next takes y's slot starts only after y is
        // complete. From 5 rows to 2, both targets need row 2, so two are kept.
        for (int y = 0, later = 0; y < height; ++y) {
            int last = m_rows.first[size_t(y)] + m_rows.count[size_t(y)] - 1;
            later = std::max(later, y);
            while (later + 1 < height && m_rows.first[size_t(later) + 1] <= last)
                ++later;
            m_keptRows = std::max(m_keptRows, later - y + 1);
        }
    }
    m_rowFloats = size_t(width) * sumFloats;
    m_reduced.assign(m_rowFloats, 0.0f);
    m_sums.assign(m_rowFloats * size_t(m_keptRows), 0.0f);
}

void RowShrinker::reduce(const uint8_t* rgba, int firstX, int stepX, int count)
{
    int lastX = firstX + (count - 1) * stepX;
    float* target = m_reduced.data();
    for (int x = 0; x < m_width; ++x, target += sumFloats) {
        float red = 0, green = 0, blue = 0, alpha = 0, total = 0;
        int from = m_columns.first[size_t(x)], taps = m_columns.count[size_t(x)];
        const float* weights = m_columns.weights.data() + m_columns.offset[size_t(x)];
        // The first given pixel at or after the span's start.
        int source = from <= firstX ? firstX : firstX + (from - firstX + stepX - 1) / stepX * stepX;
        // Pixels not given add neither colour nor weight. With firstX 4, stepX 8 and a span from
        // 5, the first one taken is 12, if the span reaches it.
        for (; source < from + taps && source <= lastX; source += stepX) {
            const uint8_t* pixel = rgba + size_t((source - firstX) / stepX) * 4;
            float weight = weights[source - from];
            // Colours count by their opacity, so that a transparent pixel's colour does not bleed
            // into its neighbours.
            float weighted = m_alpha ? weight * float(pixel[3]) : weight;
            red += weighted * float(pixel[0]);
            green += weighted * float(pixel[1]);
            blue += weighted * float(pixel[2]);
            alpha += weighted;
            total += weight;
        }
        target[0] = red, target[1] = green, target[2] = blue, target[3] = alpha, target[4] = total;
    }
}

void RowShrinker::addPixels(int y, const uint8_t* rgba, int firstX, int stepX, int count)
{
    if (y < 0 || y >= m_sourceHeight || count <= 0)
        return;
    if (m_identity) {
        uint32_t* row = m_out + size_t(y) * size_t(m_width);
        for (int i = 0; i < count; ++i, rgba += 4)
            row[firstX + i * stepX] = word(m_alpha ? rgba[3] : 255, rgba[0], rgba[1], rgba[2]);
        return;
    }
    auto lastOf = [this](int target) { return m_rows.first[size_t(target)] + m_rows.count[size_t(target)] - 1; };
    // Rows never given (a file cut short of some) leave their targets to be written now.
    while (m_inOrder && m_nextEmitted < m_height && lastOf(m_nextEmitted) < y)
        emit(m_nextEmitted++);
    // This must follow the loop above, which frees ring slots that this row's targets may reuse.
    reduce(rgba, firstX, stepX, count);
    for (int at = m_rowTargets[size_t(y)]; at < m_rowTargets[size_t(y) + 1]; ++at) {
        float* target = sums(m_rowTarget[size_t(at)]);
        float weight = m_rowWeight[size_t(at)];
        for (size_t i = 0; i < m_rowFloats; ++i)
            target[i] += weight * m_reduced[i];
    }
    while (m_inOrder && m_nextEmitted < m_height && lastOf(m_nextEmitted) <= y)
        emit(m_nextEmitted++);
}

// Both must keep sums for every target row, so that equal indexes mean the same target pixel;
// otherwise nothing is added or reported.
void RowShrinker::addSumsOf(const RowShrinker& part)
{
    if (m_identity || m_inOrder || part.m_inOrder || part.m_sums.size() != m_sums.size())
        return;
    for (size_t i = 0; i < m_sums.size(); ++i)
        m_sums[i] += part.m_sums[i];
}

void RowShrinker::finish()
{
    if (m_identity)
        return;
    while (m_nextEmitted < m_height)
        emit(m_nextEmitted++);
}

void RowShrinker::emit(int y)
{
    float* sum = sums(y);
    uint32_t* target = m_out + size_t(y) * size_t(m_width);
    for (int x = 0; x < m_width; ++x, sum += sumFloats) {
        float alpha = sum[3], total = sum[4];
        if (alpha <= 0 || total <= 0) {
            target[x] = 0;
            continue;
        }
        // Dividing by the summed alpha undoes the weighting. An opaque red of 200 and a fully
        // transparent pixel, half each, sum to 25500 and 127.5: red 200, opacity 127. The slack
        // keeps a float 199.999 from truncating to 199.
        if (m_alpha) {
            auto channel = [&](float value) { return unsigned(std::clamp(value / alpha + roundingSlack, 0.0f, 255.0f)); };
            auto opacity = unsigned(std::clamp(alpha / total + roundingSlack, 0.0f, 255.0f));
            target[x] = opacity ? word(opacity, channel(sum[0]), channel(sum[1]), channel(sum[2])) : 0;
        }
        else {
            // Here the slack comes off before rounding up: 100.01 gives 100, while 100.2 gives
            // 101.
            auto channel = [&](float value) { return unsigned(std::clamp(std::ceil(value / alpha - roundingSlack), 0.0f, 255.0f)); };
            target[x] = word(255, channel(sum[0]), channel(sum[1]), channel(sum[2]));
        }
    }
    // The next target in this slot adds to what it finds, so it must find zeros.
    std::fill(sums(y), sums(y) + m_rowFloats, 0.0f);
}

} // namespace orvel
