#pragma once

#include "ui/View.h"

namespace orvel {

// The strip across the top of a borderless window by which the user moves it. Only its
// height is settled yet: the root view's title gradient starts below it.
class TitleBarView : public View {
public:
    static int defaultHeight() { return 22; }
};

} // namespace orvel
