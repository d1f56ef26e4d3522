/*
 * Copies stored settings as raw bytes and prints one notice about foreign ones.
 */
#include "media/formats/ForeignMovieSettings.h"

#include "core/Dictionary.h"
#include "core/String.h"

#include <atomic>
#include <cstdio>

namespace orvel {

void copyDataEntry(Dictionary* dictionary, const char* key, Data& field)
{
    Object* entry = dictionary->object(key);
    if (!entry)
        return;
    if (auto* data = dynamic_cast<Data*>(entry))
        field.assign(data->bytes(), data->size());
    // Reached for an entry of another class too, so its reference is always given back.
    entry->release();
}

void reportForeignMovieSettings(const char* kind)
{
    static std::atomic<bool> reported { false };
    // Test and set in one step, so two threads cannot both print.
    if (!reported.exchange(true))
        std::fprintf(stderr,
            "Quillframe: %s hold compressor settings of another system; they are kept but not used here\n", kind);
}

} // namespace orvel
