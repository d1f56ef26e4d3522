/*
 * A DocumentPlayer that can only be built on an InDesignMedia.
 */
#pragma once

#include "media/formats/DocumentPlayer.h"

namespace orvel {

class InDesignMedia;

class InDesignPlayer : public DocumentPlayer {
public:
    explicit InDesignPlayer(InDesignMedia*);
};

} // namespace orvel
