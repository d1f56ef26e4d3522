// IPTC records: the datasets of untrusted bytes, and the edit of a Photoshop block's resources
// that holds them (the bytes as the resources, and as the record of one IPTC resource).
#include "metadata/IPTCRecord.h"
#include "metadata/PhotoshopIPTCEditor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace orvel;

namespace {

void edit(const uint8_t* resources, size_t size)
{
    static const std::vector<IPTCDatasetChange> changes { { 25, { "G\xC3\xA4rten", "sea" } }, { 120, {} },
        { 5, { "title" } } };
    std::vector<uint8_t> out;
    PhotoshopIPTCEdit result;
    (void)editPhotoshopIPTC(resources, size, changes, out, result);
    std::string record;
    std::string reason;
    (void)editIPTCRecord(std::string(reinterpret_cast<const char*>(resources), size), changes, record, reason);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    std::vector<IPTCRecord::Dataset> datasets;
    IPTCRecord::ParseResult result = IPTCRecord::parse(bytes, size, datasets);
    (void)IPTCRecord::describe(result.error);

    edit(bytes, size);
    std::vector<uint8_t> resource { '8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, uint8_t(size >> 24), uint8_t(size >> 16),
        uint8_t(size >> 8), uint8_t(size) };
    resource.insert(resource.end(), bytes, bytes + size);
    if (size % 2)
        resource.push_back(0);
    edit(resource.data(), resource.size());
    return 0;
}
