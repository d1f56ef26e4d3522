/*
 * Streams one entry of a zip archive into a destination file, 64 KiB at a time, through the
 * functions that `ZipLibrary` loads. The archive is opened read-only, and a copy that breaks off
 * has its partial file removed at the end.
 */
#include "platform/linux/ZipEntryReader.h"

#include "platform/linux/ZipLibrary.h"

#include <cstdio>

namespace orvel {

bool ZipEntryReader::extract(const std::string& zipPath, const std::string& entry, const std::string& destination,
    int64_t maxBytes, std::string& error)
{
    const ZipLibrary* zip = ZipLibrary::get();
    if (!zip) {
        error = zipPath + ": " + ZipLibrary::loadProblem();
        return false;
    }
    int openError = 0;
    zip_t* archive = zip->zip_open(zipPath.c_str(), ZIP_RDONLY, &openError);
    if (!archive) {
        error = zipPath + ": not a zip file that can be read";
        return false;
    }
    zip_file_t* file = zip->zip_fopen(archive, entry.c_str(), 0);
    if (!file) {
        zip->zip_discard(archive);
        error = zipPath + ": holds no " + entry;
        return false;
    }
    FILE* out = std::fopen(destination.c_str(), "wb");
    bool copied = out != nullptr;
    int64_t total = 0;
    char buffer[65536];
    while (copied) {
        zip_int64_t got = zip->zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            error = zipPath + ": " + entry + " is damaged";
            copied = false;
        } else if (got == 0) {
            // Counted before the piece is written, so the file never grows past the limit. With
            // `maxBytes` 100000, a first piece of 65536 is written, and a second of 34465 makes
            // 100001 and ends the copy; exactly 100000 would pass.
            break;
        } else if ((total += got) > maxBytes) {
            error = zipPath + ": " + entry + " is too large";
            copied = false;
        } else if (std::fwrite(buffer, 1, size_t(got), out) != size_t(got)) {
            error = destination + ": cannot be written";
            copied = false;
        }
    }
    // Buffered bytes may reach the disk only here, so a full disk can show up as late as this. An
    // earlier error keeps its message.
    if (out && std::fclose(out) != 0 && copied) {
        error = destination + ": cannot be written";
        copied = false;
    }
    zip->zip_fclose(file);
    zip->zip_discard(archive);
    if (!copied)
        std::remove(destination.c_str());
    return copied;
}

} // namespace orvel
