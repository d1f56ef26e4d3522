#pragma once

#include "core/Object.h"

namespace orvel {

class Dictionary;

// The settings of a movie export or conversion that a service's settings dialog makes. They
// travel as dictionaries whose integer "classID" is the subclass's registered type code.
class MediaAbstractOptions : public Object {
public:
    virtual void assignFromDictionary(Dictionary*) = 0;
    // A new dictionary that the caller owns.
    virtual Dictionary* asDictionary() = 0;

    // A new object of the class registered under the dictionary's "classID", filled from it;
    // null when no class is registered under it or the object is no options object.
    static MediaAbstractOptions* createFromDictionary(Dictionary*);
};

} // namespace orvel
