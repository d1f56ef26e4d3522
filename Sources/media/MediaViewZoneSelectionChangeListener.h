#pragma once

namespace orvel {

// Told, on the calling thread and without the view's lock, whenever a media view's selection
// zone may have changed: after a drag step, a player switch and the end of loading.
class MediaViewZoneSelectionChangeListener {
public:
    virtual ~MediaViewZoneSelectionChangeListener() = default;
    virtual void mediaViewZoneSelectionChanged() = 0;
};

} // namespace orvel
