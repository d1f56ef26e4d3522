#pragma once

#include "browser/MBBatchJobStarter.h"
#include "catalog/MediaBrowserFile.h"
#include "core/List.h"
#include "metadata/MBMetadata.h"

#include <map>
#include <set>
#include <string>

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
        if (kind != MBBatchJobKind::WriteMetadata)
            return;
        std::vector<Written> files;
        for (Object* object : items.getVectorAndLock()) {
            auto* item = dynamic_cast<MediaBrowserFile*>(object);
            MBMetadata* record = item ? item->metadata() : nullptr;
            if (!record)
                continue;
            Written file { item->url().asCString(), {}, { record->unwrittenFields.begin(), record->unwrittenFields.end() } };
            for (const auto& [field, key] : record->fields)
                file.fields[field] = MBMetadata::keyToString(key).asCString();
            files.push_back(std::move(file));
        }
        items.unlock();
        writes.push_back(std::move(files));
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
    // What each metadata write was given: per file, its record's fields and the fields to write.
    struct Written {
        std::string path;
        std::map<int, std::string> fields;
        std::set<int> toWrite;
    };
    std::vector<std::vector<Written>> writes;
};

} // namespace orvel
