/*
 * Supplies the set of view types that may be created when a view template is read from XML; a view
 * class has to be listed here before templates can contain it.
 */
#include "ui/ViewTemplateTypes.h"

#include "ui/BoxView.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ColorPicker.h"
#include "ui/Control.h"
#include "ui/FloatingView.h"
#include "ui/LineView.h"
#include "ui/PopupButton.h"
#include "ui/ProgressBar.h"
#include "ui/PullDownMenu.h"
#include "ui/Slider.h"
#include "ui/SplitView.h"
#include "ui/TabView.h"
#include "ui/TextField.h"
#include "ui/View.h"

namespace orvel {

const ReadableTypes& viewTemplateTypes()
{
    // Built on the first call and kept until the program ends, so the stream can hold its address.
    static const ReadableTypes types { View::classTypeAsID(), BoxView::classTypeAsID(), Button::classTypeAsID(),
        Caption::classTypeAsID(), ColorPicker::classTypeAsID(), Control::classTypeAsID(),
        FloatingView::classTypeAsID(), LineView::classTypeAsID(), PopupButton::classTypeAsID(),
        ProgressBar::classTypeAsID(), PullDownMenu::classTypeAsID(), Slider::classTypeAsID(),
        SplitView::classTypeAsID(), TabView::classTypeAsID(), TextField::classTypeAsID() };
    return types;
}

} // namespace orvel
