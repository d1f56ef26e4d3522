#pragma once

#include "core/Date.h"
#include "core/Object.h"
#include "core/String.h"
#include "media/MediaType.h"
#include "metadata/ProgramFileWrites.h"
#include "platform/linux/RacyFileTime.h"

#include <cstdint>

namespace orvel {

class Canvas;

// What the program keeps of a media file without loading it again: a 128 x 128 picture and the
// properties the service found, with the file's size and dates on disk when it was stored.
// Those two are what tells later whether the stored picture still matches the file.
class MediaPreview : public Object {
public:
    // Bit of `flags`: the file's media must be loaded by its service's main-thread worker.
    static constexpr int32_t loadOnMainThreadFlag = 2;

    MediaPreview() = default;
    ~MediaPreview() override;

    MediaPreview(const MediaPreview&) = delete;
    MediaPreview& operator=(const MediaPreview&) = delete;

    // Retains the new picture before releasing the old one.
    void setCanvas(Canvas*);
    // A new record with every property of this one but its picture; retained for the caller.
    MediaPreview* propertiesCopy() const;
    // An error preview made of a file that is not on disk (deleted or moved behind the
    // program's back, on a volume that is gone): it tells nothing about the file, whose
    // known kind, size and properties stand.
    bool isErrorOfMissingFile(const String& url) const;

    // Every producer sets it before it stores the record; an error preview has MediaTypeUnknown.
    int32_t mediaType { MediaTypeUnknown };
    String videoCodec;
    String soundCodec;
    // Retained. Every producer makes it exactly 128 x 128 with the picture fitted inside.
    Canvas* canvas { nullptr };
    double duration { 0.0 };
    double fps { 0.0 };
    int32_t width { 0 };
    int32_t height { 0 };
    // The picture's size inside `canvas`.
    int32_t pictureWidth { 0 };
    int32_t pictureHeight { 0 };
    // Timer::timeStamp() of the last store.
    double cachingTime { 0.0 };
    Date creationDate;
    Date modifDate;
    // The look at the file that gave `modifDate`, when the record was stored or patched in this
    // run; none for a record read back from the store. Not stored.
    RacyFileTime modificationLook;
    // For a folder (an image sequence), the sum over its files.
    long long fileSize { 0 };
    bool keywordsFromMetadata { false };
    int32_t flags { 0 };
    // The program's write count when the read that made it began; not stored.
    uint64_t readStart { ProgramFileWrites::unknownStart };
};

} // namespace orvel
