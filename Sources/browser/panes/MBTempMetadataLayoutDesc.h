#pragma once

#include "core/Object.h"
#include "core/String.h"

namespace orvel {

// One metadata field as the layout page's lists and the gallery model editor's field picker
// carry it between list views: its id and its label "name (group)". It has no stored form.
class MBTempMetadataLayoutDesc : public Object {
public:
    MBTempMetadataLayoutDesc() = default;
    MBTempMetadataLayoutDesc(int fieldID, const String& label)
        : metadataID(fieldID)
        , name(label)
    {
    }

    String asString() const override { return name; }
    String typeAsString() const override { return classTypeAsString(); }
    ObjectTypeID typeAsID() const override { return classTypeAsID(); }
    static String classTypeAsString() { return String("MetadataFieldLayoutDesc"); }
    static ObjectTypeID classTypeAsID() { return fourCC("MDLD"); }

    int metadataID { 0 };
    String name;
};

} // namespace orvel
