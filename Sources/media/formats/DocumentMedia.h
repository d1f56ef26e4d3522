#pragma once

#include "core/Lock.h"
#include "media/ThreadedMedia.h"
#include "media/formats/DocumentService.h"
#include "metadata/PreviewMetadata.h"

#include <vector>

namespace orvel {

class MediaPreview;

// One document of a document service: a load gives one still picture of it, from which the
// 128 x 128 preview is built (with a 256 x 256 copy above 1024 x 1024 pixels), and which is
// kept for the player unless only the preview was asked for.
//
// The media's preview lock and canvasLock are never held together.
class DocumentMedia : public ThreadedMedia {
public:
    static constexpr int64_t maxPixelsWithoutHighRes = 1048576;

    ~DocumentMedia() override;

    MediaType mediaType() override { return MediaTypeDocument; }
    // 1 while the picture is held.
    int approximativeMemUsage() override;
    // Drops the preview and the picture; the load state stays.
    void purge() override;
    // Documents have no quick thumbnail.
    void tryExtractFileThumbnail() override { }
    Canvas* grabFileThumbnail(bool&) override { return nullptr; }
    void freeFileThumbnail() override { }
    bool loadThumbnail() override { return false; }
    // The picture with one reference for the caller, or null.
    Canvas* grabCanvas() override;

    // Builds and stores the preview when the media has none and the preview cache is open,
    // then keeps the picture (loaded) or lets it go (preview only). The caller keeps its own
    // reference to `picture`.
    void addNewCanvas(Canvas* picture, bool previewOnly, std::vector<PreviewMetadata>* metadata);
    // The name the service's table gives the folded extension, empty when it has none.
    String extToCodec(String extension) const;

protected:
    explicit DocumentMedia(const DocumentExtensionTable& table);

    // Fills what the preview of a new picture says of the document: its kind and codec text;
    // the record holds the picture's size. Subclasses tell more.
    virtual void describePreview(MediaPreview* record);

    // The crash-journal action of this load, opened on the media's path.
    String beginLoad(const char* journalPrefix);
    // Gives the error preview when the picture is empty; false then.
    bool acceptPicture(Canvas* picture);
    void finishLoad(const String& action);

private:
    void storePicture(Canvas* picture);

    const DocumentExtensionTable& m_table;
    Lock m_canvasLock;
    Canvas* m_canvas { nullptr };
};

} // namespace orvel
