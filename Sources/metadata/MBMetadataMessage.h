#pragma once

#include "core/List.h"
#include "core/Message.h"

#include <vector>

namespace orvel {

class MBMetadata;

// Records of the metadata store that were loaded or changed, announced in batches to the
// store's listeners. The same id may come more than once; the list retains every record until
// the message is deleted.
class MBMetadataMessage : public Message {
public:
    static constexpr int messageID = -20;

    MBMetadataMessage();
    ~MBMetadataMessage() override;

    void add(int urlID, MBMetadata* record);
    MBMetadata* recordAt(int index) const;

    // Same order in both.
    std::vector<int> urlIDs;
    List metadataList;
};

} // namespace orvel
