#pragma once

#include "core/String.h"

#include <functional>
#include <string>

namespace orvel {

class Data;
class Stream;

// The side file that holds a container's header: "DHDR", the header data, "DEOF".
//
// A new header is written whole to a temporary file beside the old one, synced, and renamed over
// it, so that at every moment one complete header exists at the header path. The loader also
// takes back a header left at the move file (the header path with "Move" before the dot of its
// extension) by a save that was interrupted between the two renames older versions made.
class FSSideHeaderFile {
public:
    explicit FSSideHeaderFile(String headerPath);

    const String& headerPath() const { return m_headerPath; }
    String movePath() const;

    // Puts back the previous header that an interrupted save left at the move file.
    void restoreInterruptedSave() const;

    // A header, or one left at the move file, is on the disk.
    bool exists() const;

    // Reads the whole side file into `content`, positioned at the header data, which ends at
    // `dataEnd`. False when the file is missing, unreadable or not framed by "DHDR" ... "DEOF".
    bool read(Data& content, long long& dataEnd) const;

    // Writes a new header; `writeData` writes the header data into the stream it is given and
    // answers whether that succeeded. False, with the previous header in place, on any failure;
    // `error` then tells why. With `describedOnDisk`, the new header is put in place only once
    // it answered true: the container's bytes are on the disk (see SafeFileWriter). Without
    // `syncsToDisk` nothing waits for the disk: the header outlives the program, not a power cut.
    bool save(const std::function<bool(Stream&)>& writeData, std::string* error,
        std::function<bool()> describedOnDisk = nullptr, bool syncsToDisk = true) const;

private:
    String m_headerPath;
};

} // namespace orvel
