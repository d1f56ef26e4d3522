#pragma once

namespace orvel {

// The base of the per-format services that make media of the files they know. The media
// server owns every service handed to it and deletes it with itself.
class MediaService {
public:
    MediaService() = default;
    virtual ~MediaService() = default;

    MediaService(const MediaService&) = delete;
    MediaService& operator=(const MediaService&) = delete;
};

} // namespace orvel
