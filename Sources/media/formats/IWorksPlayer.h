/*
 * Declares a document player that is constructed from an IWorksMedia.
 */
#pragma once

#include "media/formats/DocumentPlayer.h"

namespace orvel {

class IWorksMedia;

class IWorksPlayer : public DocumentPlayer {
public:
    explicit IWorksPlayer(IWorksMedia*);
};

} // namespace orvel
