/*
 * Turns a field's group number into its name in the UI text table.
 */
#include "metadata/MetadataFieldID.h"

#include "platform/linux/Language.h"

#include <iterator>

namespace orvel {

String metadataGroupName(int group)
{
    // Indexed by MetadataGroup: group 2 reads slot 235.
    static constexpr int groupNameSlots[] = { 156, 6, 235, 321, 28, 297, 433, 496 };
    if (group < 0 || group >= int(std::size(groupNameSlots)))
        return String();
    return tableText(groupNameSlots[group]);
}

} // namespace orvel
