// The thesaurus file and the TAB and comma texts it is imported from. The first byte picks the
// reader; the rest is its input. What was read is changed, saved to a file and read again.
#include "FuzzInputFile.h"
#include "FuzzObjectPool.h"

#include "core/Data.h"
#include "core/Object.h"
#include "thesaurus/MBThesaurus.h"
#include "thesaurus/MBThesaurusEditor.h"
#include "thesaurus/MBThesaurusEntry.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const FuzzInputFile input("Thesaurus.tyt");
    static const FuzzInputFile saved("Saved.tyt");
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
        // The user adds a keyword and the file is saved, as the program does; it opens again.
        MBThesaurusEditor editor(&thesaurus);
        editor.addKeyword(thesaurus.root(), String("Added"))->release();
        thesaurus.setDirty();
        if (thesaurus.writeFile(String(saved.path().c_str()), &error)) {
            MBThesaurus reopened;
            if (!reopened.readFile(String(saved.path().c_str()), &error))
                __builtin_trap();
        }
    }
    deleteUnheldObjects(bytes, size);
    // Nothing holds a key now: the input's words go with it.
    MBThesaurus::forgetKeysForTesting();
    return 0;
}
