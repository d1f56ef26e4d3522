/*
 * Defines one static factory that ties the type's name and id to default-made descriptors, which
 * start with id 0.
 */
#include "browser/panes/MBTempMetadataFieldDesc.h"

namespace orvel {

namespace {

class MBTempMetadataFieldDescFactory : public ObjectTypeFactory {
public:
    MBTempMetadataFieldDescFactory()
        : ObjectTypeFactory("MetadataFieldDesc", MBTempMetadataFieldDesc::classTypeAsID())
    {
    }
    Object* newObject() override { return new MBTempMetadataFieldDesc; }
};

MBTempMetadataFieldDescFactory theFactory;

} // namespace

} // namespace orvel
