#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvel {

// Shrinks a picture given row by row, as R, G, B, A bytes, into 32-bit words (alpha<<24 |
// red<<16 | green<<8 | blue, straight alpha) of a given size, holding only the target rows a
// source row still adds to. The filter is the desktop's bilinear scaler's (a box the size of a
// target pixel convolved with a tent, at the same sixteenth-of-a-pixel positions, colours
// weighted by their alpha), so that a picture shrunk as its rows arrive looks as one shrunk
// whole. Of the same size, the pixels are taken as they are.
//
// Rows given out of order or in part (the passes of an interlaced file) are summed into every
// target row until finish(). Target pixels that no given pixel reaches (a file cut short) are
// left transparent.
class RowShrinker {
public:
    // Starts a picture; the buffers of the last one are reused. Without `alpha`, the colours
    // are rounded up and the picture is opaque, as the scaler does for pictures without alpha;
    // with it, they are truncated.
    void start(int sourceWidth, int sourceHeight, uint32_t* out, int width, int height, bool alpha, bool inOrder);

    // The working memory start() takes for such a picture (beside the target).
    static int64_t workingBytes(int sourceWidth, int sourceHeight, int width, int height, bool inOrder);

    // Pixels firstX, firstX + stepX, ... (count of them) of source row y.
    void addPixels(int y, const uint8_t* rgba, int firstX, int stepX, int count);
    void addRow(int y, const uint8_t* rgba) { addPixels(y, rgba, 0, 1, m_sourceWidth); }

    // Adds what another shrinker of the same picture, started out of order, was given: parts of
    // a picture shrunk on several threads are put together before finish().
    void addSumsOf(const RowShrinker& part);

    // Writes the target rows not written yet, from what they were given.
    void finish();

private:
    // The source pixels of one target pixel along one side, edges repeated.
    struct Taps {
        std::vector<int> first;
        std::vector<int> count;
        std::vector<float> weights; // `count` of them from each target's offset
        std::vector<int> offset;
        void build(int sourceSize, int size);
    };

    float* sums(int y) { return m_sums.data() + size_t(y % m_keptRows) * m_rowFloats; }
    void reduce(const uint8_t* rgba, int firstX, int stepX, int count);
    void emit(int y);

    uint32_t* m_out { nullptr };
    int m_sourceWidth { 0 }, m_sourceHeight { 0 };
    int m_width { 0 }, m_height { 0 };
    bool m_alpha { false };
    bool m_identity { false };
    bool m_inOrder { true };
    Taps m_columns, m_rows;
    // Of each source row, the target rows it adds to: [m_rowTargets[y], m_rowTargets[y + 1]).
    std::vector<int> m_rowTargets;
    std::vector<int> m_rowTarget;
    std::vector<float> m_rowWeight;
    // Per target pixel: alpha-weighted red, green, blue, the alpha weight and the weight.
    static constexpr int sumFloats = 5;
    size_t m_rowFloats { 0 };
    int m_keptRows { 1 };
    std::vector<float> m_reduced;
    std::vector<float> m_sums;
    int m_nextEmitted { 0 };
};

} // namespace orvel
