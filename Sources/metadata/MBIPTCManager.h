#pragma once

#include "core/Data.h"

#include <string>

namespace orvel {

class MBMetadata;

// Writes the IPTC-IIM fields of one file's metadata record into the file. One manager per
// file, used by one thread at a time.
class MBIPTCManager {
public:
    MBIPTCManager() = default;
    virtual ~MBIPTCManager() = default;

    MBIPTCManager(const MBIPTCManager&) = delete;
    MBIPTCManager& operator=(const MBIPTCManager&) = delete;

    // Appends one dataset of record 2; data beyond 256 bytes is left out.
    void appendIPTCTag(unsigned short dataset, unsigned int length, const void* data);

    // Rebuilds the record from the IPTC-IIM fields (ids 0x02000000 to 0x02000FFF) of
    // `metadata`, ending it with the record version. False, with an empty record, when there
    // is no such field.
    bool generateIPTC(const MBMetadata* metadata);

    const Data& record() const { return m_record; }

private:
    // The bytes of `text` from `from` to `to`, cut to a dataset's room at a character boundary.
    void appendText(unsigned short dataset, const std::string& text, size_t from, size_t to);
    void appendListPieces(unsigned short dataset, const std::string& text);

    Data m_record;
};

} // namespace orvel
