#pragma once

#include "platform/linux/DecodeMemoryBudget.h"
#include "platform/linux/RowShrinker.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orvel {

class TIFFBands;

// Threads that read bands of a decode beside the thread that asked for it, while other decodes
// leave cores free and the shared budget has room for their working memory (`helperBytes`
// each). Bands are handed out in turns; each helper reads through a handle of its own on the
// same open file and sums its rows into a shrinker of its own, started out of order, whose sums
// join the decode's at the end.
class TIFFBandHelpers {
public:
    struct Shrinking {
        int sourceWidth, sourceHeight;
        uint32_t* out;
        int width, height;
    };

    TIFFBandHelpers(const TIFFBands& bands, int descriptor, Shrinking shrinking, int64_t helperBytes);
    ~TIFFBandHelpers();

    // The next band for the decode's own thread, which looks for more helpers first; past the
    // last once every band is handed out or one failed.
    int nextBand();
    // The next band for a helper.
    int nextHelperBand() { return m_failed ? -1 : m_next++; }
    // After the decode's thread failed: the helpers take no more bands.
    void stop() { m_failed = true; }

    // Waits for the helpers and adds their sums to the decode's shrinker; false, with the
    // failure, when a helper's band did not decode.
    bool joinInto(RowShrinker& shrinker, std::string& failure);

    // The TIFF decodes running now, which share the cores between them.
    static std::atomic<int> decodesRunning;

private:
    struct Helper {
        std::unique_ptr<DecodeMemoryBudget::Reservation> memory;
        RowShrinker shrinker;
        std::string failure;
        bool read { false };
        std::thread thread;
    };

    void addHelpers();
    void help(Helper& helper);

    const TIFFBands& m_bands;
    std::string m_ownPath;
    Shrinking m_shrinking;
    int64_t m_helperBytes;
    std::atomic<int> m_next { 0 };
    std::atomic<bool> m_failed { false };
    std::vector<std::unique_ptr<Helper>> m_helpers;
};

} // namespace orvel
