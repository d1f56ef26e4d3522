#pragma once

#include "batch/MBBatchMediaConverter.h"
#include "core/List.h"
#include "core/Object.h"

namespace orvel {

class MediaAbstractOptions;

// One run of the batch converter an export queues: the items, the steps and where each
// item's output goes.
class HTMLConvertPass : public Object {
public:
    HTMLConvertPass();
    ~HTMLConvertPass() override;

    // Source path -> the full path of the file this pass writes for it.
    DestinationNameMap pathMap;
    // Retained; the last action saves.
    List* actions { nullptr };
    // Retained: the catalogue items to convert, in the order they were added.
    List* files { nullptr };
    // Retained, may be null: codec settings of a movie pass.
    MediaAbstractOptions* options { nullptr };
};

} // namespace orvel
