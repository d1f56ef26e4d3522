/*
 * Builds the thesaurus panel hidden: frame and least size first, then an add button in the bottom
 * band and an editing tree view between the two bands. Both are laid out from the content view's
 * size, so the panel's frame is set before they are made.
 */
#include "thesaurus/MBThesaurusFloatingView.h"

#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "thesaurus/MBThesaurusTreeView.h"
#include "ui/Button.h"
#include "ui/ControlMessage.h"
#include "ui/FrameFlags.h"

namespace orvel {

namespace {

constexpr int thesaurusTextSlot = 513;
constexpr int addTextSlot = 90;

constexpr float topBandHeight = 26;
constexpr float bottomBandHeight = 30;

} // namespace

MBThesaurusFloatingView::MBThesaurusFloatingView(View* parent, MBThesaurus* shown)
    : FloatingView(true, topBandHeight, bottomBandHeight, 0)
    , thesaurus(shown)
{
    setTopBottomGradients(topBandHeight, bottomBandHeight, 0);
    setCaption(tableText(thesaurusTextSlot), orvel_LanguageAny);
    setVisible(false);
    link(parent);
    setFrame({ 64, 64, 640, 400 });
    {
        WriteLockHold hold(boxLock());
        minWidth = 400;
        minHeight = 300;
        // Its rows are read over the grid: nothing of the grid may show through.
        opaqueBody = true;
    }

    Rectangle content = contentView->frame();
    float w = content.right - content.left;
    float h = content.bottom - content.top;
    // The button is 100 wide and 20 high. Its top, h - 25, lies below h - 30, where the tree ends,
    // so the two never overlap at this size.
    Button* add = Button::createButton(contentView, { w - 125, h - 25, w - 25, h - 5 }, tableText(addTextSlot),
        GetDefaultFont(DefaultFontLarge), ButtonStylePush, false, true, addButtonTag, this);
    // All four edges move with the panel: the button keeps its size and its distance from the
    // bottom right corner, while the tree grows.
    add->setFrameFlags(FrameLeftFollowsWidth | FrameTopFollowsHeight | FrameRightFollowsWidth
        | FrameBottomFollowsHeight);

    treeView = MBThesaurusTreeView::createTreeView(thesaurus, contentView, { 0, topBandHeight, w, h - bottomBandHeight },
        FrameRightFollowsWidth | FrameBottomFollowsHeight, true);
}

MBThesaurusFloatingView::~MBThesaurusFloatingView() = default;

void MBThesaurusFloatingView::handle(Message* message)
{
    if (message->id() == ControlMessage::controlActionID) {
        auto* report = static_cast<ControlMessage*>(message);
        if (report->control && report->control->tag() == addButtonTag)
            return;
    }
    FloatingView::handle(message);
}

} // namespace orvel
