#pragma once

#include "batch/MBBatchJob.h"

namespace orvel {

// Moves the chosen catalogue items into one folder the user picks, each with its ".xmp"
// sidecar, volume after volume. The items follow their files: they keep their URL ids,
// previews and metadata records. A file is never replaced, and across file systems the
// original goes only once its copy is complete on disk.
class MBBatchMove : public MBBatchJob {
public:
    MBBatchMove(View* parent, MediaBrowserLibrary* library, List& items);
    ~MBBatchMove() override;

    static const BatchJobLook look;

protected:
    void runBody(std::vector<String>& failures) override;
};

} // namespace orvel
