/*
 * Appends each id and its record together, so one index finds both.
 */
#include "metadata/MBMetadataMessage.h"

#include "metadata/MBMetadata.h"

namespace orvel {

MBMetadataMessage::MBMetadataMessage() : Message(messageID, nullptr) { }

MBMetadataMessage::~MBMetadataMessage() { metadataList.removeAll(); }

void MBMetadataMessage::add(int urlID, MBMetadata* record)
{
    urlIDs.push_back(urlID);
    metadataList.add(record);
}

// Borrowed pointer: retain the record to keep it beyond the message's life.
MBMetadata* MBMetadataMessage::recordAt(int index) const
{
    return static_cast<MBMetadata*>(metadataList.objectAtPosNoRetain(index));
}

} // namespace orvel
