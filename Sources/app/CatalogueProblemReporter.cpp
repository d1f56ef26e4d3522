#include "app/CatalogueProblemReporter.h"

#include "catalog/MediaBrowserLibrary.h"
#include "core/RWLockGuards.h"
#include "core/Timer.h"
#include "metadata/MBMetadataDatabase.h"
#include "platform/linux/ApplicationService.h"
#include "render/Font.h"
#include "render/TextLayout.h"
#include "ui/Caption.h"
#include "ui/Control.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/RootView.h"

#include <algorithm>
#include <sstream>

namespace orvel {

namespace {

// The tag of a dialog's "Replace the Damaged File": this base plus the index of the
// catalogue's name in the reporter's list.
constexpr int replaceDamagedFileTagBase = 100;

// In the dialog's content: the text wraps at this width below the top strip, and the content
// grows with its lines down to the bottom strip, where the buttons sit.
constexpr float textLeft = 15;
constexpr float textTop = 25;
constexpr float textWidth = 610;
constexpr float gap = 12;
constexpr float bottomStrip = 36;
constexpr float buttonHeight = 20;
constexpr float buttonsAboveBottom = 8;

float widthOf(Rectangle r) { return r.right - r.left; }
float heightOf(Rectangle r) { return r.bottom - r.top; }

// The dialog's frame around a content of that size: the margins and title the panel draws
// are measured on the dialog itself.
Rectangle frameAroundContent(FloatingMessageView* dialog, float left, float top, float width, float height)
{
    constexpr Rectangle probe { 0, 0, 400, 300 };
    dialog->setFrame(probe);
    Rectangle content = dialog->contentView ? dialog->contentView->frame() : probe;
    float extraWidth = widthOf(probe) - widthOf(content);
    float extraHeight = heightOf(probe) - heightOf(content);
    return { left, top, left + width + extraWidth, top + height + extraHeight };
}

float wrappedHeight(FloatingMessageView* dialog, const String& text)
{
    Font* font = nullptr;
    {
        ReadLockHold hold(dialog->boxLock());
        font = dialog->font;
    }
    if (!font)
        return 95;
    Rectangle bounds = font->stringRect(text, int32_t(textWidth), TextWrap::AtWidth, nullptr);
    return std::max(bounds.bottom - bounds.top, float(font->height()));
}

// The choice is the save the user asked for: what the catalogue holds is saved at once.
void replaceDamagedFileOf(const String& name)
{
    MediaBrowserLibrary::librariesLock.lock();
    auto found = std::find_if(MediaBrowserLibrary::itsLibraries.begin(), MediaBrowserLibrary::itsLibraries.end(),
        [&name](MediaBrowserLibrary* catalogue) { return catalogue->name() == name; });
    MediaBrowserLibrary* catalogue = found != MediaBrowserLibrary::itsLibraries.end() ? *found : nullptr;
    if (catalogue)
        catalogue->retain();
    MediaBrowserLibrary::librariesLock.unlock();
    if (!catalogue)
        return;
    catalogue->replaceDamagedFile();
    catalogue->save(MediaBrowserLibrary::UnsettledRecords::SaveUndated);
    catalogue->release();
}

} // namespace

CatalogueProblemReporter::CatalogueProblemReporter(RootView* window)
    : m_window(window)
{
    ApplicationService::registerMainThreadPeriodical(this);
}

CatalogueProblemReporter::~CatalogueProblemReporter() { ApplicationService::unregisterMainThreadPeriodical(this, true); }

void CatalogueProblemReporter::mainThreadSpendTime()
{
    for (const MediaBrowserLibrary::Problem& problem : MediaBrowserLibrary::takeProblemReports())
        showDialog(String("Catalogs"), problem.text, problem.damagedCatalogue);
    showNewStoreProblems();
}

void CatalogueProblemReporter::showDialog(const String& title, const String& text, const String& damagedCatalogue)
{
    auto* dialog = new FloatingMessageView(true, 20, bottomStrip);
    float textHeight = wrappedHeight(dialog, text);
    float contentHeight = textTop + textHeight + gap + bottomStrip;
    float buttonsTop = contentHeight - buttonsAboveBottom - buttonHeight;
    // Each one a little lower, so that several stay readable.
    float offset = float(20 * (m_dialogsShown % 8));
    dialog->setFrame(frameAroundContent(dialog, 80 + offset, 100 + offset, textLeft + textWidth + textLeft, contentHeight));
    dialog->link(m_window);
    dialog->setCaption(title, orvel_LanguageAny);
    Caption* caption = dialog->addCaption(text, { textLeft, textTop, textLeft + textWidth, textTop + textHeight }, nullptr);
    if (caption) {
        WriteLockHold hold(caption->captionLock());
        caption->wrap = int(TextWrap::AtWidth);
    }
    float right = textLeft + textWidth;
    if (!damagedCatalogue.isEmpty()) {
        dialog->addButton(String("Replace the Damaged File"), { right - 315, buttonsTop, right - 85, buttonsTop + buttonHeight },
            this, replaceDamagedFileTagBase + int(m_damagedCatalogues.size()), false, nullptr);
        m_damagedCatalogues.push_back(damagedCatalogue);
    }
    dialog->addCloseButton(String("OK"), { right - 65, buttonsTop, right, buttonsTop + buttonHeight }, nullptr);
    ++m_dialogsShown;
}

void CatalogueProblemReporter::showNewStoreProblems()
{
    // The shards' problems are asked for once a second, not at every tick.
    double now = Timer::timeStamp();
    if (m_storeCheckedAt >= 0 && now - m_storeCheckedAt < 1.0)
        return;
    m_storeCheckedAt = now;
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    std::set<std::string> current;
    std::stringstream lines(store ? store->problems() : std::string());
    for (std::string line; std::getline(lines, line);) {
        if (line.empty())
            continue;
        current.insert(line);
        if (!m_storeProblems.contains(line))
            showDialog(String("Metadata"), String(("Metadata changes may be lost: " + line).c_str()), String());
    }
    // A problem that went away shows again if it comes back.
    m_storeProblems.swap(current);
}

void CatalogueProblemReporter::handle(Message* message)
{
    Control* control = ControlMessage::valueChangeOf(message);
    int index = control ? control->tag() - replaceDamagedFileTagBase : -1;
    if (index < 0 || index >= int(m_damagedCatalogues.size()))
        return;
    replaceDamagedFileOf(m_damagedCatalogues[size_t(index)]);
    View* dialog = control->superView();
    while (dialog && !dynamic_cast<FloatingMessageView*>(dialog))
        dialog = dialog->superView();
    if (dialog)
        static_cast<FloatingMessageView*>(dialog)->close();
}

} // namespace orvel
