// The thesaurus file and the TAB and comma texts it is imported from. The first byte picks the
// reader; the rest is its input.
#include "FuzzInputFile.h"
#include "FuzzObjectPool.h"

#include "core/Data.h"
#include "core/Object.h"
#include "thesaurus/MBThesaurus.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const FuzzInputFile input("Thesaurus.tyt");
    if (size < 1)
        return 0;
    int reader = bytes[0] % 4;
    Data text(bytes + 1, static_cast<long long>(size - 1), false);
    text.setPosition(0, StreamFromStart);
    {
        MBThesaurus thesaurus;
        std::string error;
        if (reader == 0) {
            if (input.hold(bytes + 1, size - 1))
                thesaurus.readFile(String(input.path().c_str()), &error);
        } else if (reader == 1) {
            thesaurus.tabDeserializeFromStream(text, false);
        } else {
            thesaurus.commaDeserializeFromStream(text, false, reader == 3);
        }
        // What was read must write back.
        Data written;
        thesaurus.tabSerializeToStream(written);
        (void)thesaurus.fileBytes();
    }
    deleteUnheldObjects(bytes, size);
    // Nothing holds a key now: the input's words go with it.
    MBThesaurus::forgetKeysForTesting();
    return 0;
}
