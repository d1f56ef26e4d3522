/*
 * Defines one static factory that ties the layout type's name and id to default-made descriptors,
 * which start with id 0.
 */
#include "browser/panes/MBTempMetadataLayoutDesc.h"

namespace orvel {

namespace {

class MBTempMetadataLayoutDescFactory : public ObjectTypeFactory {
public:
    MBTempMetadataLayoutDescFactory()
        : ObjectTypeFactory("MetadataFieldLayoutDesc", MBTempMetadataLayoutDesc::classTypeAsID())
    {
    }
    Object* newObject() override { return new MBTempMetadataLayoutDesc; }
};

MBTempMetadataLayoutDescFactory theFactory;

} // namespace

} // namespace orvel
