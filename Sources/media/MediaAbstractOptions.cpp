#include "media/MediaAbstractOptions.h"

#include "core/Dictionary.h"

namespace orvel {

MediaAbstractOptions* MediaAbstractOptions::createFromDictionary(Dictionary* dictionary)
{
    if (!dictionary)
        return nullptr;
    auto typeCode = ObjectTypeID(dictionary->objectAsInt("classID", 0));
    Object* object = Object::newByType(typeCode);
    auto* options = dynamic_cast<MediaAbstractOptions*>(object);
    if (!options) {
        // A code registered by some other class must not be taken for settings.
        if (object)
            deleteObject(object);
        return nullptr;
    }
    options->assignFromDictionary(dictionary);
    return options;
}

} // namespace orvel
