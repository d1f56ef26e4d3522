#pragma once

namespace orvel {

// Hears how far a preview-database optimization has come, on the optimizer's thread.
class MediaPreviewCacheOptimizerProgressHandler {
public:
    virtual ~MediaPreviewCacheOptimizerProgressHandler() = default;

    // The done fraction, 0 to 1; false asks the optimizer to stop.
    virtual bool cacheOptimizerProgessHandler(double done) = 0;
    // The optimizer has ended, finished or stopped.
    virtual void cacheOptimizerProgessDone() = 0;
};

} // namespace orvel
