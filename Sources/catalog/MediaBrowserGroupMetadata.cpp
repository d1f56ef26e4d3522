#include "catalog/MediaBrowserGroup.h"

#include "catalog/MediaBrowserFile.h"

namespace orvel {

// The items of the root and of the last import are reached only through the groups that
// hold them: only the groups' own content is walked.

void MediaBrowserGroup::setMetadataSourceDescriptor(Dictionary* descriptor)
{
    for (auto& [urlID, item] : content)
        item->setMetadataSourceDescriptor(descriptor);
    for (MediaBrowserGroup* subgroup : subgroups)
        subgroup->setMetadataSourceDescriptor(descriptor);
}

void MediaBrowserGroup::convertMetadataToLibraryUsingDescriptor(MediaBrowserLibrary* target)
{
    for (auto& [urlID, item] : content)
        item->convertMetadataToLibraryUsingDescriptor(target);
    for (MediaBrowserGroup* subgroup : subgroups)
        subgroup->convertMetadataToLibraryUsingDescriptor(target);
}

} // namespace orvel
