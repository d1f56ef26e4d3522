#pragma once

#include "browser/MBBatchJobStarter.h"
#include "core/List.h"

#include <vector>

namespace orvel {

// Keeps the batch jobs the browser's panels ask for, in place of the batch layer; installed for
// its lifetime.
struct BatchJobRecorder : MBBatchJobStarter {
    BatchJobRecorder() { install(this); }
    ~BatchJobRecorder() override { install(nullptr); }

    void start(MBBatchJobKind kind, View* parent, MediaBrowserLibrary*, List& items) override
    {
        started.push_back({ kind, parent, items.length() });
    }
    void renameFile(RootView*, MediaBrowserLibrary*, const String&) override { }

    // The item counts of the metadata writes, in the order started.
    std::vector<int> metadataWrites() const
    {
        std::vector<int> counts;
        for (const Job& job : started) {
            if (job.kind == MBBatchJobKind::WriteMetadata)
                counts.push_back(job.count);
        }
        return counts;
    }

    struct Job {
        MBBatchJobKind kind;
        View* parent;
        int count;
        bool operator==(const Job&) const = default;
    };
    std::vector<Job> started;
};

} // namespace orvel
