#pragma once

#include "core/String.h"

#include <mutex>
#include <vector>

namespace orvel {

// Why a file of a conversion run is in its report, by UI text slot.
enum ConversionReasonSlot {
    ConversionMergedOverSourceSlot = 485,
    ConversionWrongKindSlot = 489,
    ConversionUnreadableSlot = 490,
    ConversionNoOutputNameSlot = 491,
    ConversionOutputNotWrittenSlot = 492,
    ConversionMovieNotWrittenSlot = 493,
    ConversionMovieNotConvertedSlot = 494,
    ConversionMetadataNotWrittenSlot = 495,
};

// What went wrong in a conversion run, file by file, for its report: the sources that failed
// and the outputs that were written without all that was asked. Workers add to it at once.
class ConversionProblems {
public:
    struct Problem {
        String path;
        String reason;
    };

    void add(const String& path, const String& reason);
    std::vector<Problem> all() const;
    bool empty() const;

    // The text of a UI text slot, with the detail of the cause in parentheses when there is one.
    static String reason(int slot, const String& detail = String());
    // A cause as a reader or encoder words it, without the "<path>: " it starts with when that
    // is the file the report's row names already.
    static String withoutPath(const String& detail, const String& path);
    // A movie written with its main sound track alone, its format taking no more.
    static String soundTracksLeftOut();
    // A picture converted from its drawing at width x height, smaller than the file's own size.
    static String drawnSmaller(int width, int height, int fileWidth, int fileHeight);

private:
    mutable std::mutex m_lock;
    std::vector<Problem> m_problems;
};

} // namespace orvel
