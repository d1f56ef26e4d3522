/*
 * Keeps one process-wide MediaLink, copied in whole and handed out by reference.
 */
#include "metadata/MediaLink.h"

namespace orvel {

namespace {

MediaLink installedLink;

} // namespace

void installMediaLink(const MediaLink& link)
{
    installedLink = link;
}

const MediaLink& mediaLink()
{
    return installedLink;
}

} // namespace orvel
