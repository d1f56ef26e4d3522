// Reads one object of either form from the input, once with every class allowed and once
// limited to the plain values, as the preference file and catalogues read theirs.
#include "FuzzObjectPool.h"

#include "core/Data.h"
#include "core/Object.h"
#include "core/ReadableTypes.h"
#include "core/Stream.h"

#include <cstddef>
#include <cstdint>

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    for (const ReadableTypes* types : { static_cast<const ReadableTypes*>(nullptr), &ReadableTypes::values() }) {
        Data input(bytes, static_cast<long long>(size), false);
        input.setPosition(0, StreamFromStart);
        input.setReadableTypes(types);
        if (Object* object = input.readObject()) {
            // What was read must write back in both forms.
            for (int mode : { int(StreamModeBinary), int(StreamModeXML) }) {
                Data output;
                output.mode = mode;
                output.writeObject(object);
            }
            deleteObject(object);
        }
    }
    deleteUnheldObjects(bytes, size);
    return 0;
}
