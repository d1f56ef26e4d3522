#pragma once

#include "core/Data.h"
#include "core/String.h"

#include <string>
#include <vector>

namespace orvel {

class MBMetadata;

// Writes the IPTC-IIM fields of one file's metadata record into the file, when it is a JPEG
// file. One manager per file, used by one thread at a time.
class MBIPTCManager {
public:
    MBIPTCManager() = default;
    // The file and its record (retained while the manager lives; may be null).
    MBIPTCManager(String path, MBMetadata* metadata);
    virtual ~MBIPTCManager();

    // True without touching the file when the record has no IPTC-IIM field; otherwise
    // whether the file was rewritten with the record.
    virtual bool writeIPTC(bool withBackup);
    // Rewrites the JPEG file (extension "jpg" in any case) with the record in its Photoshop
    // segment. The new file replaces the old one whole, so a failure leaves the original as it
    // was; with `withBackup` a copy of the original also stands beside it while it is replaced.
    bool writeIPTCMetadata(String path, bool withBackup);
    // Whether writeIPTCMetadata would rewrite the file with the current record: a JPEG file
    // whose segments and Photoshop block parse and leave room for it. Touches nothing.
    bool canRewrite(String path);
    // Extension "jpg", in any letter case.
    static bool isJpegPath(const String& path);
    // The file's path without extension, then "_TempBackup.jpg".
    static String backupPathFor(const String& path);

    MBIPTCManager(const MBIPTCManager&) = delete;
    MBIPTCManager& operator=(const MBIPTCManager&) = delete;

    // Appends one dataset of record 2; data beyond 256 bytes is left out.
    void appendIPTCTag(unsigned short dataset, unsigned int length, const void* data);

    // Rebuilds the record from the IPTC-IIM fields (ids 0x02000000 to 0x02000FFF) of
    // `metadata`, ending it with the record version, and declaring UTF-8 in front when a value
    // is not ASCII. False, with an empty record, when there
    // is no such field.
    bool generateIPTC(const MBMetadata* metadata);

    const Data& record() const { return m_record; }

private:
    // The bytes of `text` from `from` to `to`, cut to a dataset's room at a character boundary.
    void appendText(unsigned short dataset, const std::string& text, size_t from, size_t to);
    void appendListPieces(unsigned short dataset, const std::string& text);
    // Puts the UTF-8 coded character set first when any value is not ASCII.
    void markUTF8();

    bool readWholeFile(const String& path);
    // The new file in the output buffer; false, with the buffers emptied, when the file cannot
    // take the record.
    bool buildRewrittenFile(const String& path);
    bool findOldPhotoshopBlock(std::vector<uint8_t>& block);
    void emptyFileBuffers();

    String m_path;
    MBMetadata* m_metadata { nullptr };
    // The file as read, the bytes the segment walk reads, and the new file.
    Data m_saved;
    Data m_input;
    Data m_output;
    Data m_record;
    bool m_beyondASCII { false };
};

} // namespace orvel
