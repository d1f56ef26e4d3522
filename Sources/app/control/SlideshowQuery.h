#pragma once

namespace orvel {

// "slideshow": the full-screen mode of the browser and, while a show has been started, its
// state (0 stopped, 1 loading the first, 2 showing, 3 in a transition), its position and
// its number of pictures. "media": how many media the media server holds ("all") and how
// many of them hold a loaded picture or movie ("large").
class SlideshowQuery {
public:
    static void add();
};

} // namespace orvel
