#pragma once

namespace orvel {

// "previews": how many previews the preview database gave ("found") and how many were made
// from their files and stored ("stored") since the program started.
class PreviewQuery {
public:
    static void add();
};

} // namespace orvel
