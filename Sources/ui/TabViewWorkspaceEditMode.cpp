// Workspace edit mode of a tab view: the tab view only builds and removes the controls; the
// working area's controller hears them and rearranges the tabs.

#include "core/RWLockGuards.h"
#include "platform/linux/MenuItem.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "ui/Button.h"
#include "ui/PopupButton.h"
#include "ui/TabView.h"

namespace orvel {

namespace {

constexpr double popupValueLimit = 10000000.0;

// Describes one of the four buttons at the strip's right end. Both offsets are subtracted from the
// tab view's width, so left is the larger number.
struct EditButtonLook {
    // Offsets of the left and right edges from the tab view's right end.
    float left;
    float right;
    DefaultImage image;
    int tooltipSlot;
    // True gives the button ButtonSkinNoBox; false leaves the skin it was created with.
    bool boxless;
};

// In the order they are made, from the right end leftwards.
constexpr EditButtonLook addTabLook { 20, 0, WorkspaceAddImage, 600, true };
// The offsets leave a gap of one between neighbours: in a tab view 300 wide, the add button spans
// 280 to 300, this one 259 to 279, and the next two 238 to 258 and 217 to 237. Widening one means
// shifting those after it.
constexpr EditButtonLook removeTabLook { 41, 21, WorkspaceRemoveImage, 601, true };
constexpr EditButtonLook splitHorizontallyLook { 62, 42, WorkspaceHoriSplitImage, 602, false };
constexpr EditButtonLook splitVerticallyLook { 83, 63, WorkspaceVertSplitImage, 603, false };

// Leaves the pop-up as it is when there are no values or too few: with two values, index 2 changes
// nothing.
void showPopupValue(View* popup, std::vector<double>* values, int index)
{
    auto* control = dynamic_cast<Control*>(popup);
    if (control && values && index < int(values->size()))
        control->setDoubleValue((*values)[size_t(index)], 0, false);
}

} // namespace

// Under setFrameLock() and tabLock().
void TabView::addWorkspacePopup(Button* tabButton, int index, std::vector<MenuItem>& items, MessageHandler* handler,
    std::vector<double>* values)
{
    Rectangle face = tabButton->frame();
    auto* popup = new PopupButton;
    popup->link(tabButton);
    // The frame is relative to the tab button and stops 10 short of its right edge: a button 100
    // wide and 23 high gets a pop-up from 0 to 90 across and 3 to 23 down.
    popup->setFrame({ 0, 3, face.right - face.left - 10, face.bottom - face.top });
    popup->setFrameFlags(FrameRightFollowsWidth | FrameBottomFollowsHeight);
    {
        WriteLockHold hold(popup->controlLock());
        popup->font = GetDefaultFont(DefaultFontSmall);
        popup->messageHandler = handler;
        // The workspace tab's own look: its arrow only, over the tab's caption.
        popup->menuKind = PullDownMenuKindWorkspaceTab;
    }
    popup->setItems(items);
    // The handler learns from this tag which tab a pop-up belongs to. refreshWorkspaceEditMode()
    // sets it only on pop-ups it makes, not on those already there.
    popup->setTag(index);
    popup->setDoubleMinValue(-popupValueLimit, -1);
    popup->setDoubleMaxValue(popupValueLimit, -1);
    showPopupValue(popup, values, index);
    popup->refresh(false);
}

// Under setFrameLock() and tabLock().
void TabView::addWorkspaceEditButtons(MessageHandler* handler, int splitVerticallyTag, int splitHorizontallyTag,
    int addTabTag, int removeTabTag)
{
    float w = frame().right - frame().left;
    // The tags arrive in a different order from the one the buttons are made in, so each is paired
    // with its look here. m_editButtons keeps the order of this list.
    const std::pair<EditButtonLook, int> made[] = {
        { addTabLook, addTabTag },
        { removeTabLook, removeTabTag },
        { splitHorizontallyLook, splitHorizontallyTag },
        { splitVerticallyLook, splitVerticallyTag },
    };
    for (const auto& [look, tag] : made) {
        Rectangle place { w - look.left, 2, w - look.right, 20 };
        // Reports go straight to the given handler, not through this tab view's handle().
        Button* button = Button::createButton(this, place, String(), GetDefaultFont(DefaultFontSmall),
            ButtonStylePush, false, true, tag, handler);
        button->setFrameFlags(FrameLeftFollowsWidth | FrameRightFollowsWidth);
        button->setDownImage(GetDefaultImage(look.image));
        button->setUpImage(GetDefaultImage(look.image));
        {
            WriteLockHold hold(button->controlLock());
            button->pressedImageAlpha = 0.5f;
            button->imageColorRef = &UILightColor;
            if (look.boxless)
                button->skin = ButtonSkinNoBox;
        }
        button->moveToBack();
        button->setTooltip(tableText(look.tooltipSlot), orvel_LanguageAny);
        button->refresh(false);
        m_editButtons.push_back(button);
    }
}

void TabView::setWorkspaceEditMode(bool on, std::vector<MenuItem>& items, MessageHandler* handler,
    std::vector<double>* values, int splitVerticallyTag, int splitHorizontallyTag, int addTabTag, int removeTabTag)
{
    {
        WriteLockHold frameHold(setFrameLock());
        WriteLockHold hold(m_tabLock);
        // Asking for the present mode again must not add a second set of controls. New items or
        // values are therefore ignored here while edit mode is on; refreshWorkspaceEditMode()
        // takes those.
        if (on == m_workspaceEditMode)
            return;
        if (on) {
            for (size_t i = 0; i < m_tabButtons.size(); ++i)
                addWorkspacePopup(m_tabButtons[i], int(i), items, handler, values);
            addWorkspaceEditButtons(handler, splitVerticallyTag, splitHorizontallyTag, addTabTag, removeTabTag);
        } else {
            // Empties each tab button completely, so anything else placed inside one would go
            // along with its pop-up.
            for (Button* button : m_tabButtons)
                button->deleteAllSubViews();
            for (Button* button : m_editButtons)
                button->unlink();
            // These pointers hold no reference, so none may stay behind once the buttons are
            // unlinked.
            m_editButtons.clear();
        }
        m_workspaceEditMode = on;
    }
    // Reached only after a real change of mode, with both locks from the block above released.
    calibrate();
    refresh(false);
}

void TabView::refreshWorkspaceEditMode(std::vector<MenuItem>& items, MessageHandler* handler,
    std::vector<double>* values, int, int, int, int)
{
    WriteLockHold frameHold(setFrameLock());
    WriteLockHold hold(m_tabLock);
    if (!m_workspaceEditMode)
        return;
    for (size_t i = 0; i < m_tabButtons.size(); ++i) {
        Button* button = m_tabButtons[i];
        View* popup = nullptr;
        {
            ReadLockHold structHold(structLock());
            // The first sub-view is taken to be the pop-up, so a tab button must hold nothing in
            // front of it.
            if (!button->subViews().empty())
                popup = button->subViews().front();
        }
        // A tab added during edit mode has a bare button: with three tabs and two pop-ups, the
        // third gets a new one with items and handler, while the first two keep theirs and only
        // take their values.
        if (!popup)
            addWorkspacePopup(button, int(i), items, handler, values);
        else
            showPopupValue(popup, values, int(i));
    }
}

} // namespace orvel
