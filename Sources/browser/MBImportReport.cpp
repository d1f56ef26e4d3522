/*
 * Gathers refused files under a lock and turns them into one report. showPending takes the whole
 * list out in a swap and builds the report with the lock free, so an import that ends meanwhile
 * can add to the next one.
 */
#include "browser/MBImportReport.h"

#include "browser/MBBatchJobStarter.h"
#include "platform/linux/Language.h"

#include <mutex>
#include <string>

namespace orvel {

void MBImportReport::add(const ImportRefusals& refused)
{
    std::lock_guard<Lock> hold(m_lock);
    m_pending.insert(m_pending.end(), refused.begin(), refused.end());
}

// A count of 0 would take the plural form, but showPending returns before asking for it.
String MBImportReport::messageFor(size_t count)
{
    std::string number = std::to_string(count);
    if (count == 1)
        return localized("1 file was not imported:", "1 fichier n'a pas été importé :", "1 Datei wurde nicht importiert:");
    return localized((number + " files were not imported:").c_str(),
        (number + " fichiers n'ont pas été importés :").c_str(), (number + " Dateien wurden nicht importiert:").c_str());
}

void MBImportReport::showPending(View* parent)
{
    MBBatchJobStarter* starter = MBBatchJobStarter::installed();
    // Leaving before the swap keeps the refusals pending for a later call.
    if (!parent || !starter)
        return;
    ImportRefusals shown;
    {
        std::lock_guard<Lock> hold(m_lock);
        shown.swap(m_pending);
    }
    if (shown.empty())
        return;
    // The two lists run in parallel: the reason at an index belongs to the path at that index.
    std::vector<String> paths;
    std::vector<String> reasons;
    for (const ImportRefusal& refusal : shown) {
        paths.push_back(refusal.path);
        reasons.push_back(refusal.reason);
    }
    starter->showFileReport(parent, localized("Import", "Importation", "Import"), messageFor(shown.size()), paths, reasons);
}

} // namespace orvel
