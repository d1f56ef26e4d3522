#pragma once

#include "batch/MBBatchMediaConverter.h"
#include "batch/MBBatchMediaConverterChangesHandler.h"
#include "catalog/MediaBrowserFile.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace orvel {

// Remembers what a run ended with; the run may be gone once the call returns.
struct RunEnd : MBBatchMediaConverterChangesHandler {
    void mediaConverterDone(MBBatchMediaConverter* run) override
    {
        std::lock_guard<std::mutex> hold(mutex);
        for (int i = 0; i < run->results.length(); ++i)
            results.push_back(run->results.objectAtPosNoRetain(i)->asString().asCString());
        for (int i = 0; i < run->failedFiles.length(); ++i)
            failed.push_back(static_cast<MediaBrowserFile*>(run->failedFiles.objectAtPosNoRetain(i))->url().asCString());
        for (const ConversionProblems::Problem& problem : run->problems.all())
            problems.emplace_back(problem.path.asCString(), problem.reason.asCString());
        aborted = run->aborted.load();
        done.store(true);
    }
    std::mutex mutex;
    std::vector<std::string> results;
    std::vector<std::string> failed;
    // The report's files and reasons, in its order.
    std::vector<std::pair<std::string, std::string>> problems;
    bool aborted { false };
    std::atomic<bool> done { false };
};

} // namespace orvel
