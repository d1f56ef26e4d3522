#include "app/AboutBox.h"

#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "ui/CanvasView.h"
#include "ui/BoxView.h"
#include "ui/Caption.h"
#include "ui/RectangleGeometry.h"
#include "ui/RootView.h"
#include "ui/ScrollView.h"

#include <algorithm>

namespace orvel {

AboutBox* currentAbout = nullptr;

namespace {

constexpr int titleSlot = 23;
// Without a logo the content keeps the size of the window's default frame.
constexpr float contentWidthWithoutLogo = 332;
constexpr float contentHeightWithoutLogo = 123;
// Between the role column and the texts, and from the texts to the content's right edge.
constexpr float columnGap = 12;
constexpr float rightMargin = 24;
// Below the last credit, before the version, and below the version.
constexpr float versionGap = 8;
constexpr float versionHeight = 20;
constexpr float bottomMargin = 12;
// The window's place in its parent, the room it leaves below itself there, and the least of
// the credits shown when they scroll.
constexpr float placedAt = 60;
constexpr float parentMargin = 12;
constexpr float minShownCredits = 60;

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

float widthOf(Rectangle r) { return r.right - r.left; }
float heightOf(Rectangle r) { return r.bottom - r.top; }

// The role column holds the widest role that has a text beside it, but no more than half
// the width: a longer role wraps.
float roleColumnWidth(const std::vector<std::pair<String, String>>& credits, Font* font, float available)
{
    float widest = 0;
    for (const auto& [role, text] : credits) {
        if (!text.isEmpty())
            widest = std::max(widest, float(font->stringWidth(role)));
    }
    return std::min(widest, available / 2);
}

// The colour of the logo's bottom row, which the credits' background carries on below it.
Color bottomColourOf(Canvas* logo)
{
    Color colour = Color::white;
    int width = logo->width();
    int height = logo->height();
    if (width <= 0 || height <= 0)
        return colour;
    if (const uint32_t* pixels = logo->lockPixels(true)) {
        uint32_t pixel = pixels[size_t(height - 1) * size_t(width)];
        colour = { 1.0f, float((pixel >> 16) & 0xff) / 255, float((pixel >> 8) & 0xff) / 255, float(pixel & 0xff) / 255 };
    }
    logo->unlockPixels();
    return colour;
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

    float logoHeight = logo ? float(logo->height()) : contentHeightWithoutLogo;
    float contentWidth = logo ? float(logo->width()) : contentWidthWithoutLogo;
    Rectangle placed = offset(frameForContent(contentWidth, logoHeight), placedAt, placedAt);
    setFrame(placed);
    setCaption(tableTextWithAppName(titleSlot), orvel_LanguageAny);
    if (logo)
        addLogo(logo);
    auto* creditsView = new View;
    float creditsHeight = addCredits(credits, creditsX, creditsView, contentWidth, roleColor, textColor);
    creditsView->setFrame({ 0, 0, contentWidth, creditsHeight });

    // The window takes its own size inside its parent and never makes the parent grow: when
    // the credits do not fit in the room the parent has below the window's top, they scroll.
    float versionBottomRoom = versionGap + versionHeight + bottomMargin;
    float chrome = heightOf(placed) - logoHeight;
    float room = heightOf(parent->frame()) - placed.top - chrome - parentMargin;
    float needed = std::max(logoHeight, float(creditsY) + creditsHeight + versionBottomRoom);
    float shownCredits = creditsHeight;
    if (needed > room) {
        shownCredits = std::max(minShownCredits, room - versionBottomRoom - float(creditsY));
        // The bar in the margin right of the credits.
        float scrollerRight = contentWidth - rightMargin + ScrollView::barWidth + 2;
        addScrollingCredits(creditsView, { 0, float(creditsY), scrollerRight, float(creditsY) + shownCredits });
    } else {
        creditsView->setFrame({ 0, float(creditsY), contentWidth, float(creditsY) + creditsHeight });
        creditsView->link(contentView);
    }
    float creditsBottom = float(creditsY) + shownCredits;

    // Below the credits when they reach down to its place.
    float x = float(versionX);
    float y = std::max(float(versionY), creditsBottom + versionGap);
    Caption* versionCaption = addCaption(version, { x, y, contentWidth - rightMargin, y + versionHeight }, nullptr);
    float contentBottom = y + versionHeight;
    if (versionCaption) {
        versionCaption->resizeToTextWidth();
        // Moved left as far as the credits' left edge when the window is too narrow for it.
        Rectangle r = versionCaption->frame();
        float over = r.right - (contentWidth - rightMargin);
        if (over > 0)
            versionCaption->setFrame(offset(r, -std::min(over, r.left - float(creditsX)), 0));
        colour(versionCaption, versionColor, &UITextFieldTextColor);
    }
    float contentHeight = std::max(logoHeight, contentBottom + bottomMargin);
    if (logo && contentHeight > logoHeight)
        addBackgroundBelowLogo(bottomColourOf(logo), { 0, logoHeight, contentWidth, contentHeight });
    setContentSize(contentWidth, contentHeight);
    {
        Rectangle whole = frame();
        WriteLockHold hold(boxLock());
        minWidth = widthOf(whole);
        minHeight = whole.bottom - whole.top;
    }
    link(parent);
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

void AboutBox::addBackgroundBelowLogo(Color colour, Rectangle frame)
{
    if (!contentView)
        return;
    auto* box = new BoxView;
    {
        WriteLockHold hold(box->boxLock());
        box->style = BoxStyleFilled;
        for (Color& each : box->colors)
            each = colour;
    }
    box->setFrame(frame);
    box->link(contentView);
    box->moveToBack();
}

void AboutBox::addScrollingCredits(View* creditsView, Rectangle frame)
{
    if (!contentView)
        return;
    auto* scroller = new ScrollView;
    scroller->hScrollerAllowed = false;
    creditsView->link(scroller);
    scroller->setFrame(frame);
    scroller->link(contentView);
    scroller->calibrate();
}

float AboutBox::addCredits(std::vector<std::pair<String, String>>& credits, int creditsX, View* into,
    float contentWidth, Color* roleColor, Color* textColor)
{
    Font* creditFont = GetDefaultFont(DefaultFontSmall);
    float x = float(creditsX);
    float y = 0;
    if (!creditFont)
        return y;
    float lineHeight = float(creditFont->height() + 1);
    float right = contentWidth - rightMargin;
    float roleWidth = roleColumnWidth(credits, creditFont, right - x);
    float textLeft = x + roleWidth + columnGap;
    for (const auto& [role, text] : credits) {
        // A role alone takes the whole line; each part wraps in its column.
        float roleRight = text.isEmpty() ? right : x + roleWidth;
        float rowBottom = y + lineHeight;
        if (Caption* roleCaption = addCaption(role, { x, y, roleRight, y + lineHeight }, creditFont, into)) {
            roleCaption->resizeToWrappedText();
            colour(roleCaption, roleColor, nullptr);
            rowBottom = std::max(rowBottom, roleCaption->frame().bottom + 1);
        }
        if (Caption* textCaption = addCaption(text, { textLeft, y, right, y + lineHeight }, creditFont, into)) {
            textCaption->resizeToWrappedText();
            colour(textCaption, textColor, &UITextFieldTextColor);
            rowBottom = std::max(rowBottom, textCaption->frame().bottom + 1);
        }
        y = rowBottom;
    }
    return y;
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
