#pragma once

#include "core/Data.h"
#include "media/MediaAbstractOptions.h"

#include <cstdint>
#include <optional>

namespace orvel {

// How movie export compresses its frames, kept as a dictionary by the batch converter and the
// gallery models ("classID" 'QTEO').
//
// Dictionaries written on another system may hold that system's compressor and dialog
// settings; they are kept byte for byte so that they go back out unchanged, but FFmpeg
// cannot read them: the export uses the codec, rate and session values alone.
class QTMovieExportOptions : public MediaAbstractOptions {
public:
    // The compression session's choices.
    struct Session {
        bool allowTemporalCompression { true };
        bool allowFrameReordering { true };
        int maxKeyFrameInterval { 30 };
        bool allowFrameTimeChanges { true };
        std::optional<uint32_t> depth;
        // 0 to 1023; 512 is normal, 768 high, 1023 the best.
        std::optional<uint32_t> quality;
        // Bytes per second.
        std::optional<uint32_t> averageDataRate;
    };

    static constexpr uint32_t codecH264 = fourCC("avc1");
    static constexpr uint32_t codecAnimation = fourCC("rle ");
    static constexpr uint32_t codecPhotoJPEG = fourCC("jpeg");
    static constexpr uint32_t codecMPEG4 = fourCC("mp4v");

    void assignFromDictionary(Dictionary*) override;
    Dictionary* asDictionary() override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;
    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("QTEO"); }

    uint32_t codecType { codecH264 };
    double frameRate { 25.0 };
    Data codecSettings;
    Data dialogSettings;
    // Absent in an object fresh from the factory.
    std::optional<Session> session;
    // This system's own choices: a frame size (0 keeps the source's) and whether sound is
    // written.
    int width { 0 };
    int height { 0 };
    bool withSound { true };
};

} // namespace orvel
