#pragma once

namespace orvel {

class MBBatchMediaConverter;

// Told once when a conversion run has ended: after its workers, its report, its re-import and
// its window. The run may be gone as soon as the call returns: keep no pointer to it.
class MBBatchMediaConverterChangesHandler {
public:
    virtual ~MBBatchMediaConverterChangesHandler() = default;
    virtual void mediaConverterDone(MBBatchMediaConverter* converter) = 0;
};

} // namespace orvel
