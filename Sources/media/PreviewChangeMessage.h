#pragma once

#include "core/Message.h"
#include "core/String.h"
#include "metadata/PreviewMetadata.h"

#include <vector>

namespace orvel {

class MediaPreview;

// A preview was found in or written to the database (kind 0), or a producer has just stored
// one after loading its file (kind 1, with the entries it read when it gave them).
class PreviewChangeMessage : public Message {
public:
    static constexpr int messageID = -5;
    static constexpr int previewArrivedKind = 0;
    static constexpr int newPreviewCachedKind = 1;

    PreviewChangeMessage();
    ~PreviewChangeMessage() override;

    // Retains the record and releases the one it replaces.
    void setPreview(MediaPreview*);

    int kind { previewArrivedKind };
    // As the producer gave it: an image sequence keeps its last component.
    String url;
    // Retained.
    MediaPreview* preview { nullptr };
    // Only on kind 1, when the producer handed a vector (which may be empty).
    bool hasMetadata { false };
    std::vector<PreviewMetadata> metadata;
    // The entries, taken into the file's record before the message, registered a new field.
    bool fieldsAdded { false };
};

} // namespace orvel
