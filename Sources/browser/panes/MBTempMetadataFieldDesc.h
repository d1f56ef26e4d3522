#pragma once

#include "core/Object.h"
#include "core/String.h"

namespace orvel {

// One personal field while the metadata pane's field list is edited: its id and name. It
// travels between list views and the internal clipboard and has no stored form.
class MBTempMetadataFieldDesc : public Object {
public:
    MBTempMetadataFieldDesc() = default;
    MBTempMetadataFieldDesc(int fieldID, const String& fieldName)
        : metadataID(fieldID)
        , name(fieldName)
    {
    }

    String asString() const override { return name; }
    String typeAsString() const override { return classTypeAsString(); }
    ObjectTypeID typeAsID() const override { return classTypeAsID(); }
    static String classTypeAsString() { return String("MetadataFieldDesc"); }
    static ObjectTypeID classTypeAsID() { return fourCC("MDFD"); }

    int metadataID { 0 };
    String name;
};

} // namespace orvel
