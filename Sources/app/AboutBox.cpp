#include "app/AboutBox.h"

#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "render/Palette.h"
#include "ui/CanvasView.h"
#include "ui/Caption.h"
#include "ui/RootView.h"

namespace orvel {

AboutBox* currentAbout = nullptr;

namespace {

constexpr int titleSlot = 23;
constexpr float creditLineStep = 10;
constexpr float creditRoleWidth = 300;
constexpr float creditLineWidth = 510;
constexpr float creditTextOffset = 270;
constexpr float versionWidth = 220;
constexpr float captionHeight = 20;

// A copy of the colour when given, else the palette colour that follows the look.
void colour(Caption* caption, const Color* own, Color* palette)
{
    if (!caption || (!own && !palette))
        return;
    {
        WriteLockHold hold(caption->captionLock());
        if (own) {
            caption->colorRef = nullptr;
            caption->color = *own;
        } else {
            caption->colorRef = palette;
        }
    }
    caption->refresh(false);
}

void bringToFront(AboutBox* window, View* parent)
{
    window->moveToFront();
    if (RootView* root = parent->rootView())
        root->setFirstResponder(window);
}

} // namespace

AboutBox::AboutBox(View* parent, Canvas* logo, std::vector<std::pair<String, String>>& credits, int creditsX,
    int creditsY, String version, int versionX, int versionY, Color* roleColor, Color* textColor, Color* versionColor)
    : FloatingMessageView(true, 0, 0)
{
    if (currentAbout) {
        bringToFront(currentAbout, parent);
        release();
        return;
    }
    currentAbout = this;

    float right = logo ? float(logo->width() + 108) : 440;
    float bottom = logo ? float(logo->height() + 107) : 237;
    setFrame({ 60, 60, right, bottom });
    link(parent);
    setCaption(tableTextWithAppName(titleSlot), orvel_LanguageAny);
    {
        WriteLockHold hold(boxLock());
        minWidth = right - 60;
        minHeight = bottom - 60;
    }
    if (logo)
        addLogo(logo);
    addCredits(credits, creditsX, creditsY, roleColor, textColor);
    float x = float(versionX);
    float y = float(versionY);
    colour(addCaption(version, { x, y, x + versionWidth, y + captionHeight }, nullptr), versionColor,
        &UITextFieldTextColor);
    bringToFront(this, parent);
}

AboutBox::~AboutBox()
{
    if (currentAbout == this)
        currentAbout = nullptr;
}

void AboutBox::addLogo(Canvas* logo)
{
    if (!contentView)
        return;
    auto* view = new CanvasView;
    view->setFrame({ 0, 0, float(logo->width()), float(logo->height()) });
    view->setBlendFunc(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    view->setCanvas(logo);
    view->link(contentView);
}

void AboutBox::addCredits(std::vector<std::pair<String, String>>& credits, int creditsX, int creditsY,
    Color* roleColor, Color* textColor)
{
    Font* creditFont = GetDefaultFont(DefaultFontSmall);
    float x = float(creditsX);
    float y = float(creditsY);
    for (const auto& [role, text] : credits) {
        // A role alone takes the whole line.
        float roleWidth = text.isEmpty() ? creditLineWidth : creditRoleWidth;
        colour(addCaption(role, { x, y, x + roleWidth, y + captionHeight }, creditFont), roleColor, nullptr);
        colour(addCaption(text, { x + creditTextOffset, y, x + creditLineWidth, y + captionHeight }, creditFont),
            textColor, &UITextFieldTextColor);
        y += creditLineStep;
    }
}

void AboutBox::close()
{
    if (currentAbout == this)
        currentAbout = nullptr;
    unlink();
}

void AboutBox::handle(Message* message)
{
    if (isCloseClick(message))
        close();
}

} // namespace orvel
