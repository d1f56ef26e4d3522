/*
 * Keeps the message's reference to its preview balanced: setPreview swaps it and the destructor
 * gives it back.
 */
#include "media/PreviewChangeMessage.h"

#include "media/MediaPreview.h"

namespace orvel {

PreviewChangeMessage::PreviewChangeMessage()
    : Message(messageID, nullptr)
{
}

PreviewChangeMessage::~PreviewChangeMessage() { setPreview(nullptr); }

void PreviewChangeMessage::setPreview(MediaPreview* record)
{
    // Retaining first keeps a record alive when it replaces itself.
    if (record)
        record->retain();
    if (preview)
        preview->release();
    preview = record;
}

} // namespace orvel
