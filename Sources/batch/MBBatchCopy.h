#pragma once

#include "batch/MBBatchJob.h"

namespace orvel {

// Copies the chosen catalogue items, side by side, into one folder the user picks, each with
// its ".xmp" sidecar. The catalogue is left as it is: its items keep naming the originals.
class MBBatchCopy : public MBBatchJob {
public:
    MBBatchCopy(View* parent, MediaBrowserLibrary* library, List& items);
    ~MBBatchCopy() override;

    static const BatchJobLook look;

protected:
    void runBody(std::vector<String>& failures) override;
};

} // namespace orvel
