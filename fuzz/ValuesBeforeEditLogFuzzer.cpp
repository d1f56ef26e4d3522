// The log of what files held before marked edits, as a start decodes it: every note read must
// encode to a frame that reads back as the same note, and alone. The first byte picks the form
// of the rest: 0 the log's bytes, 1 the bytes of one note, framed here with their right length
// and checksum, which a mutation seldom keeps.
#include "metadata/JournalBytes.h"
#include "metadata/ValuesBeforeEditLog.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <zlib.h>

using namespace orvel;

namespace {

std::string framed(std::string_view payload)
{
    std::string log = ValuesBeforeEditLog::header() + "VBNT";
    JournalBytes::putNumber(log, payload.size(), 4);
    JournalBytes::putNumber(log, crc32(0, reinterpret_cast<const Bytef*>(payload.data()), uInt(payload.size())), 4);
    return log + std::string(payload);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size == 0 || bytes[0] > 1)
        return 0;
    std::string_view rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    const std::string log = bytes[0] == 1 ? framed(rest) : std::string(rest);
    for (const ValuesBeforeEditLog::Note& note : ValuesBeforeEditLog::decode(log)) {
        std::vector<ValuesBeforeEditLog::Note> again
            = ValuesBeforeEditLog::decode(ValuesBeforeEditLog::header() + ValuesBeforeEditLog::encode(note));
        if (again.size() != 1 || again[0] != note) {
            std::fprintf(stderr, "==fuzz== a note read and written again reads back otherwise\n");
            std::abort();
        }
    }
    return 0;
}
