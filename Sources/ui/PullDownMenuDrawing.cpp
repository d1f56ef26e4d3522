// The menu's own look: a button body with an arrow and its caption, a bare arrow, the
// chosen item of a pop-up, or a menu-bar title, all from the palette and the built-in images.

#include "core/RWLockGuards.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"
#include "ui/ColorWithAlpha.h"
#include "ui/FocusRing.h"
#include "ui/PullDownMenu.h"

namespace orvel {

namespace {

constexpr Color noAdd { 0, 0, 0, 0 };
constexpr Color glossTop { 0.2f, 0.7f, 0.7f, 0.7f };

float wholePart(float value)
{
    return float(int(value));
}

void drawImage(RenderContext* context, Canvas* image, float x, float y, const Color& tint,
    SimpleRenderTransform transform = TransformNone)
{
    // A missing image is skipped, so most callers need no test; they lay out with a width and
    // height of 0.
    if (!image)
        return;
    context->drawCanvas(image, x, y, 0, float(image->width()), float(image->height()), tint, noAdd, transform, 0, 0,
        0, false);
}

} // namespace

void PullDownMenu::drawContent(RenderContext* context, Rectangle r)
{
    // These two kinds show themselves through their list alone.
    if (menuKind == PullDownMenuKindContextual || menuKind == PullDownMenuKindAutoFill)
        return;
    // Fetched before the hold below and passed on to the pop-up drawing.
    double value = isPopupKind() ? doubleValue(0) : 0;
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);

    // Kept to the end of the method, as drawBody and drawPopupArrowsAndTitle rely on it; neither
    // may take this lock for writing.
    ReadLockHold hold(controlLock());
    bool normalSkin = skin == PullDownMenuSkinNormal;
    Color dark = normalSkin ? UIDarkColor : UIFullScreenBackColor;
    Color light = normalSkin ? UILightColor : UIFullScreenLightColor;
    // The full-screen skin uses one colour for both light shades, so there the foreground stays
    // the same when the menu opens.
    Color veryLight = normalSkin ? UIVeryLightColor : UIFullScreenLightColor;
    Color foreground = m_down ? veryLight : light;
    String shown = caption();
    Canvas* arrow = GetDefaultImage(gradientArrow ? DownArrowGradientImage : DownArrowImage);
    float w = r.right - r.left;
    float h = r.bottom - r.top;
    float arrowWidth = arrow ? float(arrow->width()) : 0;
    float arrowHeight = arrow ? float(arrow->height()) : 0;

    if (menuKind == PullDownMenuKindArrow)
        drawImage(context, arrow, wholePart(w - arrowWidth) - 2, wholePart(h / 2 - arrowHeight / 2) + 2, foreground);

    // The arrow, workspace tab and menu-bar title kinds are drawn without a button body.
    bool withBody = menuKind == PullDownMenuKindCaption || menuKind == PullDownMenuKindPopup;
    if (withBody && !noBackground)
        drawBody(context, r, dark, light);

    if (menuKind == PullDownMenuKindCaption) {
        // A caption menu without background loses its arrow too, while a pop-up keeps its arrows.
        if (!noBackground) {
            // The gradient arrow has its top at the middle of the menu, the plain one is centred
            // on it: at height 20 with an arrow 6 high they start at 10 and 7.
            if (gradientArrow)
                drawImage(context, arrow, wholePart(w - (arrowWidth + 9)), wholePart(h / 2), foreground);
            else
                drawImage(context, arrow, wholePart(w - (arrowWidth + 10)), wholePart(h / 2 - arrowHeight / 2),
                    foreground);
        }
        if (!shown.isEmpty() && font)
            context->drawText(shown, font, int(w - 4), 18, wholePart(h / 2 - float(font->height()) / 2), 0,
                foreground, TextAlignement::Left, TextClipMode::Ellipsis, TextWrap::OneLine);
    } else if (menuKind == PullDownMenuKindWorkspaceTab) {
        Canvas* tabArrow = GetDefaultImage(WorkspaceTabArrowPopupImage);
        // Tested here as well as in drawImage, because the image's size is read first.
        if (tabArrow)
            drawImage(context, tabArrow, wholePart(w - (float(tabArrow->width()) + 9)),
                wholePart(h / 2 - float(tabArrow->height()) / 2), foreground);
    } else if (menuKind == PullDownMenuKindPopup) {
        drawPopupArrowsAndTitle(context, r, arrow, light, value);
        if (focusLook)
            drawFocusRing(context, r, { CornerHard, CornerHard, CornerHard, CornerHard });
    } else if (menuKind == PullDownMenuKindMenuBarTitle && font) {
        // An open title is pure white under either skin.
        Color titleColor = m_down ? Color { 1, 1, 1, 1 } : veryLight;
        context->drawText(shown, font, int(w), 6, 0, 0, titleColor, TextAlignement::Left, TextClipMode::Ellipsis,
            TextWrap::OneLine);
    }
}

// Under controlLock() for reading.
void PullDownMenu::drawBody(RenderContext* context, Rectangle r, const Color& dark, const Color& light)
{
    // One pixel inside r, so that the outline drawn on r at the end surrounds the body.
    Rectangle inset { r.left + 1, r.top + 1, r.right - 1, r.bottom - 1 };
    context->drawRoundBox(inset, dark, CornerHard, CornerHard, CornerHard, CornerHard);
    bool gradients = UIGetGradient();
    if (gradients) {
        // The gloss covers the upper 80 percent and fades out downwards: 16 of a body 20 high. It
        // ends inside the body, hence the square lower corners.
        if (!UIGetInverse()) {
            Rectangle gloss = inset;
            gloss.bottom = inset.top + 0.8f * (inset.bottom - inset.top);
            Color bottom = withAlpha(dark, 0);
            context->drawGradientRoundBox(gloss, glossTop, glossTop, bottom, bottom, CornerHard, CornerHard,
                CornerSquare, CornerSquare);
        } else {
            // The inverse look runs the other way, over the full height, from clear at the top to
            // half-strength light at the bottom.
            Color top = withAlpha(dark, 0);
            Color bottom = withAlpha(UILightColor, 0.5f);
            context->drawGradientRoundBox(inset, top, top, bottom, bottom, CornerSquare, CornerSquare, CornerHard,
                CornerHard);
        }
    }
    // Drawn last, so that the body and its gradient do not cover it.
    context->strokeRoundBox(r, gradients ? withAlpha(light, 0.8f) : light, CornerHard, CornerHard, CornerHard,
        CornerHard);
}

// Under controlLock() for reading: an up-and-down arrow and, while closed, the chosen title.
void PullDownMenu::drawPopupArrowsAndTitle(RenderContext* context, Rectangle r, Canvas* arrow, const Color& light,
    double value)
{
    float w = r.right - r.left;
    float h = r.bottom - r.top;
    Color foreground = m_down ? (skin == PullDownMenuSkinNormal ? UIVeryLightColor : UIFullScreenLightColor) : light;
    float arrowWidth = arrow ? float(arrow->width()) : 0;
    float arrowHeight = arrow ? float(arrow->height()) : 0;
    float arrowX = wholePart(w - (arrowWidth + 9));
    // One image serves for both arrows, the second turned by half a circle. They meet at the
    // middle: at height 24 with an arrow 6 high the lower one starts at 12 and the upper one at 6.
    drawImage(context, arrow, arrowX, wholePart(h / 2), foreground);
    drawImage(context, arrow, arrowX, wholePart(h / 2 - arrowHeight), foreground, TransformRotate180);
    if (!font || m_down)
        return;
    // Found by identifier, not by position, and the first match ends the search. The value's
    // fraction is dropped, so 2.7 looks for 2; when no item matches, the arrows stand alone.
    for (const MenuItem& item : m_items) {
        if (item.menuID != int(value))
            continue;
        // The title is kept narrower than the menu to leave room for the arrows: at width 150 with
        // an arrow 10 wide it gets 110, and a longer one ends in an ellipsis.
        context->drawText(titleOfItemNoLock(item), font, int(w - (arrowWidth + 30)), 18,
            wholePart(h / 2 - float(font->height()) / 2), 0, light, TextAlignement::Left, TextClipMode::Ellipsis,
            TextWrap::OneLine);
        return;
    }
}

} // namespace orvel
