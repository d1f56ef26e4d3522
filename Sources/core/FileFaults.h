#pragma once

#include <cerrno>
#include <functional>
#include <string>

namespace orvel {

// The steps of a safe whole-file write (SafeFileWriter); `link` is the second name given to a
// file it replaces and keeps (a file system without hard links refuses it).
enum class FileStep { create, write, sync, rename, link };

// Failures of the safe file writes that a test asks for, so that every writer's failure path
// is proven without a full disk, a read-only folder or special rights. Nothing fails unless a
// test arms it; an armed failure fires once.
class FileFaults {
public:
    FileFaults() = delete;

    // The `nth` next call of the step (1: the very next) for a file whose path holds
    // `pathPart` (any file when empty) fails with `errorNumber`.
    static void failNext(FileStep step, int nth = 1, int errorNumber = ENOSPC, std::string pathPart = { });
    // Disarms every failure not fired yet.
    static void clear();
    // For the writers: true, with the error to report, when this call of the step for the file
    // at path is to fail.
    static bool shouldFail(FileStep step, const std::string& path, int& errorNumber);

    // Another program's write that a test makes inside one safe write: `change` runs with the
    // target's path in each of the next `times` commits of a file whose path holds `pathPart`,
    // after the new file is complete and just before it replaces the old one.
    static void changeBeforeReplace(std::function<void(const std::string& target)> change, int times = 1,
        std::string pathPart = { });
    // For the writer: runs the armed change when this commit is to meet one.
    static void runChangeBeforeReplace(const std::string& path);
};

} // namespace orvel
