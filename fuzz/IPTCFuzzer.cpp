// IPTC records: the datasets of untrusted bytes.
#include "metadata/IPTCRecord.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    std::vector<IPTCRecord::Dataset> datasets;
    IPTCRecord::ParseResult result = IPTCRecord::parse(bytes, size, datasets);
    (void)IPTCRecord::describe(result.error);
    return 0;
}
