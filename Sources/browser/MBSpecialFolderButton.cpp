/*
 * Draws the two buttons and decides how they take a click, both by the group kind fixed at
 * construction. A press goes to the toggling base button unless the catalogue button is already
 * down, and drawing then reads the down state for its colours.
 */
#include "browser/MBSpecialFolderButton.h"

#include "browser/FolderIconLayer.h"
#include "browser/MBHieraFolderCell.h"
#include "platform/linux/Language.h"
#include "render/TextLayout.h"
#include "render/UILook.h"

namespace orvel {

MBSpecialFolderButton::MBSpecialFolderButton(MediaGroupType kind)
    : groupKind(kind)
{
    toggle = true;
    refresh(false);
}

void MBSpecialFolderButton::leftMouseDown(const Event& event)
{
    // A toggle would come up on this press, so the base is bypassed: the button stays down and its
    // listener still hears of the click.
    if (groupKind == LIBRARY && isDown()) {
        sendValueChangedMsg();
        return;
    }
    Button::leftMouseDown(event);
}

void MBSpecialFolderButton::drawContent(RenderContext* ctx, Rectangle r)
{
    if (!font)
        return;
    bool down = isDown();
    bool highlighted = groupKind == LASTIMPORTS && down;
    // One unit is left free on each side for the outline stroked last: 0 to 100 becomes 1 to 99.
    Rectangle background = highlighted ? Rectangle { r.left + 1, r.top + 1, r.right - 1, r.bottom - 1 } : r;
    if (UIDarkAndMiddleSameColors())
        ctx->strokeRoundBox(background, folderIconAlpha(UILightColor, 0.5f), CornerHard, CornerHard, CornerHard, CornerHard);
    else
        ctx->drawRoundBox(background, UIDarkColor, CornerHard, CornerHard, CornerHard, CornerHard);
    String caption;
    if (groupKind == LIBRARY) {
        caption = tableText(550);
        MBHieraFolderCell::renderLibraryFolder(ctx, int(r.left + 8), int(r.top + 3), 1.0f, down, true);
    } else if (groupKind == LASTIMPORTS) {
        caption = tableText(141);
        MBHieraFolderCell::renderLastImportsFolder(ctx, int(r.left + 6), int(r.top + 4), 1.0f, down, true);
    }
    // A button 120 wide leaves 94 for the caption.
    ctx->drawText(caption, font, int(r.right - r.left - 26), r.left + 26, r.top + 5, 0, down ? UISelectColor : UILightColor,
        TextAlignement::Left, TextClipMode::Ellipsis, TextWrap::OneLine);
    if (highlighted)
        ctx->strokeRoundBox(r, UISelectColor, CornerHard, CornerHard, CornerHard, CornerHard);
}

} // namespace orvel
