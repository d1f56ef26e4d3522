#pragma once

namespace orvel {

// "previews": how many previews the preview database gave ("found") and how many were made
// from their files and stored ("stored") since the program started, and when the last was
// stored ("lastStoreTime", seconds of the monotonic clock).
class PreviewQuery {
public:
    static void add();
};

} // namespace orvel
