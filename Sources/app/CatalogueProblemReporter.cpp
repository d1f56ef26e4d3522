#include "app/CatalogueProblemReporter.h"

#include "catalog/MediaBrowserLibrary.h"
#include "core/RWLockGuards.h"
#include "core/Timer.h"
#include "metadata/MBMetadataDatabase.h"
#include "platform/linux/ApplicationService.h"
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

void replaceDamagedFileOf(const String& name)
{
    MediaBrowserLibrary::librariesLock.lock();
    auto found = std::find_if(MediaBrowserLibrary::itsLibraries.begin(), MediaBrowserLibrary::itsLibraries.end(),
        [&name](MediaBrowserLibrary* catalogue) { return catalogue->name() == name; });
    if (found != MediaBrowserLibrary::itsLibraries.end())
        (*found)->replaceDamagedFile();
    MediaBrowserLibrary::librariesLock.unlock();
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
    auto* dialog = new FloatingMessageView(true, 20, 36);
    // Each one a little lower, so that several stay readable.
    float offset = float(20 * (m_dialogsShown % 8));
    dialog->setFrame({ 80 + offset, 100 + offset, 740 + offset, 280 + offset });
    dialog->link(m_window);
    dialog->setCaption(title, orvel_LanguageAny);
    Caption* caption = dialog->addCaption(text, { 15, 25, 645, 120 }, nullptr);
    if (caption) {
        WriteLockHold hold(caption->captionLock());
        caption->wrap = int(TextWrap::AtWidth);
    }
    if (!damagedCatalogue.isEmpty()) {
        dialog->addButton(String("Replace the Damaged File"), { 330, 140, 560, 160 }, this,
            replaceDamagedFileTagBase + int(m_damagedCatalogues.size()), false, nullptr);
        m_damagedCatalogues.push_back(damagedCatalogue);
    }
    dialog->addCloseButton(String("OK"), { 580, 140, 645, 160 }, nullptr);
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
