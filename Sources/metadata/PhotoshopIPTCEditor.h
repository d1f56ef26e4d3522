#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace orvel {

class MBMetadata;

// One dataset of the application record (2:dd) and its new values, as UTF-8 text; no values
// removes it.
struct IPTCDatasetChange {
    uint8_t dataset;
    std::vector<std::string> values;

    bool operator==(const IPTCDatasetChange&) const = default;
};

struct PhotoshopIPTCEdit {
    bool changed { false };
    std::string reason;
};

// `resources`: the image resources of a file's Photoshop block (the bytes that follow
// "Photoshop 3.0\0" in all of its APP13 segments, joined in file order; empty when the file has
// none). Writes into `out` the new resources: every resource kept byte for byte in its place
// but the IPTC-IIM one (0x0404), rebuilt by editing its datasets, and the IPTC digest (0x0425)
// set to the MD5 of the new IIM bytes when it is present. Every dataset the changes do not name
// stays as it was; text is UTF-8 with the coded character set marked whenever a value is not
// ASCII. False with a reason when the old resources or the old IIM record do not parse, or
// their character set cannot be carried into UTF-8 (then nothing may be written over the file).
bool editPhotoshopIPTC(const uint8_t* resources, size_t size, const std::vector<IPTCDatasetChange>& changes,
    std::vector<uint8_t>& out, PhotoshopIPTCEdit& result);

// The same edit of a bare IPTC-IIM record (the datasets one after the other, as a TIFF file's IPTC
// tag holds them; empty for none): every dataset the changes do not name stays byte for byte.
// False with a reason when the old record does not parse or its character set cannot be carried
// into UTF-8.
bool editIPTCRecord(const std::string& record, const std::vector<IPTCDatasetChange>& changes, std::string& out,
    std::string& reason);

// The resources with their IPTC digest (0x0425), where they hold one, set to the MD5 of `record`:
// the IPTC-IIM record that a TIFF file keeps in a tag of its own. False with a reason when the
// resources do not parse.
bool setPhotoshopIPTCDigest(const uint8_t* resources, size_t size, const std::string& record, std::vector<uint8_t>& out,
    std::string& reason);
// The resources without their IPTC-IIM records and digest, when those records hold no dataset
// but the record version and the character set: nothing of the user's. False, with `out` empty,
// when they hold more, hold no record or do not parse.
bool withoutBareIPTC(const uint8_t* resources, size_t size, std::vector<uint8_t>& out);
// Whether an IPTC-IIM record holds no dataset but the record version and the character set.
bool isBareIPTCRecord(const std::string& record);
// Whether the resources hold an IPTC-IIM record (0x0404) of their own.
bool holdsPhotoshopIPTC(const uint8_t* resources, size_t size);

// The values of one dataset of record 2 in every IPTC-IIM record of the resources (or in the bare
// record), as UTF-8: the text an edit of the record carries over. False with a reason when they
// do not parse.
bool readPhotoshopIPTCValues(const uint8_t* resources, size_t size, uint8_t dataset, std::vector<std::string>& values,
    std::string& reason);
bool readIPTCRecordValues(const std::string& record, uint8_t dataset, std::vector<std::string>& values, std::string& reason);

// The changes that the record's IPTC-IIM fields (ids 0x02000000..0x02000FFF) named in
// `fieldIDs` make: an empty or missing value removes the dataset; other ids and the record
// version are left out, and so is a date created that names no date.
std::vector<IPTCDatasetChange> iptcChangesOfFields(const MBMetadata& record, const std::set<int>& fieldIDs);

} // namespace orvel
