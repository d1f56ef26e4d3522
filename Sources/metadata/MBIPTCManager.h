#pragma once

#include "core/Data.h"

#include <string>

namespace orvel {

class MBMetadata;

// Builds the IPTC-IIM application record of one file's metadata record: the datasets of its
// IPTC-IIM fields, as a whole. Files get their datasets through MetadataFileWriter, which edits
// only the datasets asked for and keeps every other one.
class MBIPTCManager {
public:
    MBIPTCManager() = default;
    virtual ~MBIPTCManager() = default;

    MBIPTCManager(const MBIPTCManager&) = delete;
    MBIPTCManager& operator=(const MBIPTCManager&) = delete;

    // Appends one dataset of record 2; data beyond 256 bytes is left out.
    void appendIPTCTag(unsigned short dataset, unsigned int length, const void* data);

    // Rebuilds the record from the IPTC-IIM fields (ids 0x02000000 to 0x02000FFF) of
    // `metadata`, ending it with the record version, and declaring UTF-8 in front when a value
    // is not ASCII. False, with an empty record, when there is no such field.
    bool generateIPTC(const MBMetadata* metadata);

    const Data& record() const { return m_record; }

private:
    // The bytes of `text` from `from` to `to`, cut to a dataset's room at a character boundary.
    void appendText(unsigned short dataset, const std::string& text, size_t from, size_t to);
    void appendListPieces(unsigned short dataset, const std::string& text);
    // Puts the UTF-8 coded character set first when any value is not ASCII.
    void markUTF8();

    Data m_record;
    bool m_beyondASCII { false };
};

} // namespace orvel
