/*
 * Dresses a text field as a search box and adds its two optional sub-views. The constructor sets
 * text insets that leave room for the glyph drawBackground paints at the left. installPullDownMenu
 * and installNextArrow create their view on the first call, keep it in a member and reuse it
 * later, working under the field's write lock. The arrow also widens the right inset, so the
 * cached text is marked stale.
 */
#include "ui/SearchField.h"

#include "core/RWLockGuards.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"
#include "ui/Button.h"
#include "ui/FrameFlags.h"
#include "ui/PullDownMenu.h"

namespace orvel {

namespace {

constexpr float arrowWidth = 20;
constexpr float menuWidth = 25;
constexpr float glyphLeft = 5;

} // namespace

SearchField::SearchField()
{
    insets[0] = 20;
    insets[1] = 2;
    insets[2] = 10;
    insets[3] = 2;
    extraValue1 = 3;
    extraValue2 = 1;
    autoFillMenuOffset[0] = -8;
    autoFillMenuOffset[1] = 3;
}

void SearchField::drawBackground(RenderContext* rc, Rectangle r)
{
    float h = r.bottom - r.top;
    Canvas* glyph = GetDefaultImage(ZoomImage);
    rc->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    bool fullScreen = skin == TextFieldSkinFullScreenOutline;
    bool sameColors = UIDarkAndMiddleSameColors();
    if (fullScreen)
        rc->strokeRoundBox(r, UIFullScreenLightColor, CornerMiddle, CornerMiddle, CornerMiddle, CornerMiddle);
    else if (sameColors)
        rc->strokeRoundBox(r, UILightColor, CornerMiddle, CornerMiddle, CornerMiddle, CornerMiddle);
    else
        rc->drawUIRoundShadowFilled(r);
    // Without the image the field still has its background and outline.
    if (!glyph)
        return;
    // The full-screen skin decides first; otherwise similar greys or an inverse palette call for
    // the light tint, and the dark one is left for the remaining case.
    Color tint = fullScreen ? UIFullScreenLightColor : sameColors || UIGetInverse() ? UILightColor : UIDarkColor;
    // The cut to a whole number keeps the glyph on a pixel row: a height of 25 and a glyph of 16
    // give 4.5, drawn at 4.
    float y = float(int(h * 0.5f - float(glyph->height()) * 0.5f));
    rc->drawCanvas(glyph, glyphLeft, y, 0, float(glyph->width()), float(glyph->height()), tint, Color { 0, 0, 0, 0 },
        TransformNone, 0, 0, 0, false);
}

PullDownMenu* SearchField::installPullDownMenu(const std::vector<MenuItem>& items)
{
    WriteLockHold hold(controlLock());
    if (!optionsMenu) {
        auto* menu = new PullDownMenu(nullptr);
        menu->link(this);
        menu->setFrame({ 0, 0, menuWidth, fieldHeight() });
        {
            // The menu's lock is taken while the field's is held. Code that needs both must keep
            // this order, as the reverse order on another thread could deadlock.
            WriteLockHold menuHold(menu->controlLock());
            menu->font = font;
            menu->menuKind = PullDownMenuKindArrow;
        }
        menu->refresh(false);
        {
            WriteLockHold menuHold(menu->controlLock());
            menu->gradientArrow = true;
        }
        menu->refresh(false);
        optionsMenu = menu;
    }
    optionsMenu->setItems(items);
    return optionsMenu;
}

Button* SearchField::installNextArrow(int tag, MessageHandler* handler)
{
    {
        WriteLockHold hold(controlLock());
        // The insets are set on repeated calls too, not just when the button is made. The right
        // one grows from the constructor's 10 to the arrow's 20.
        insets[0] = 20;
        insets[1] = 2;
        insets[2] = arrowWidth;
        insets[3] = 2;
    }
    {
        WriteLockHold hold(controlLock());
        if (!nextArrowButton) {
            float w = fieldWidth();
            float h = fieldHeight();
            // In a field 200 wide the button covers 180 to 200, starting one pixel below the top.
            Button* button = Button::createButton(this, { w - arrowWidth, 1, w, h }, "", nullptr, ButtonStylePushHard,
                false, true, tag, handler);
            button->setFrameFlags(FrameLeftFollowsWidth | FrameRightFollowsWidth);
            Canvas* arrow = GetDefaultImage(SearchRightArrowImage);
            button->setDownImage(arrow);
            button->refresh(false);
            button->setUpImage(arrow);
            button->refresh(false);
            {
                WriteLockHold buttonHold(button->controlLock());
                // This stores the address of the palette colour, not a copy, so the colour must
                // outlive the button.
                button->imageColorRef = &UIDarkColor;
            }
            button->refresh(false);
            {
                WriteLockHold buttonHold(button->controlLock());
                button->skin = ButtonSkinNoBox;
            }
            button->refresh(false);
            {
                WriteLockHold buttonHold(button->controlLock());
                button->pressedImageAlpha = 0.5f;
            }
            button->refresh(false);
            nextArrowButton = button;
        } else if (!nextArrowButton->isVisible()) {
            nextArrowButton->setVisible(true);
        }
    }
    textCacheDirty = true;
    refresh(false);
    return nextArrowButton;
}

} // namespace orvel
