/*
 * Collects files with the reason each was refused or unreadable, and shows them together in one
 * report. `add` merges them into a pending list under the lock; `showPending` has to be called
 * repeatedly, because it does nothing until no file has been added for the wording's quiet time.
 * The wording supplies title, message and that time, so one class serves both failed imports and
 * failed reads.
 */
#include "browser/MBFileReasonsReport.h"

#include "browser/MBBatchJobStarter.h"
#include "core/Timer.h"
#include "platform/linux/Language.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace orvel {

namespace {

String importTitle() { return localized("Import", "Importation", "Import"); }

String importMessage(size_t count)
{
    std::string number = std::to_string(count);
    // One file has its own sentence, as verb and noun change with the number in each language.
    if (count == 1)
        return localized("1 file was not imported:", "1 fichier n'a pas été importé :", "1 Datei wurde nicht importiert:");
    return localized((number + " files were not imported:").c_str(),
        (number + " fichiers n'ont pas été importés :").c_str(), (number + " Dateien wurden nicht importiert:").c_str());
}

String failedReadTitle() { return localized("Unreadable Files", "Fichiers illisibles", "Unlesbare Dateien"); }

String failedReadMessage(size_t count)
{
    std::string number = std::to_string(count);
    if (count == 1)
        return localized("1 catalogued file could not be read:", "1 fichier catalogué n'a pas pu être lu :",
            "1 katalogisierte Datei konnte nicht gelesen werden:");
    return localized((number + " catalogued files could not be read:").c_str(),
        (number + " fichiers catalogués n'ont pas pu être lus :").c_str(),
        (number + " katalogisierte Dateien konnten nicht gelesen werden:").c_str());
}

} // namespace

MBFileReasonsReport::Wording MBFileReasonsReport::imports() { return { importTitle, importMessage }; }

// The reads of a start, or of a folder changed behind the program's back, come one by one.
MBFileReasonsReport::Wording MBFileReasonsReport::failedReads() { return { failedReadTitle, failedReadMessage, 1.5 }; }

void MBFileReasonsReport::add(const ImportRefusals& files)
{
    std::lock_guard<Lock> hold(m_lock);
    // An empty call does not restart the quiet time, so it cannot put off a report that is due.
    if (!files.empty())
        m_lastAdd = Timer::timeStamp();
    for (const ImportRefusal& file : files) {
        // A path is listed once: a second failure of the same file replaces the reason and keeps
        // its place.
        auto waiting = std::find_if(m_pending.begin(), m_pending.end(),
            [&file](const ImportRefusal& pending) { return pending.path == file.path; });
        if (waiting != m_pending.end())
            waiting->reason = file.reason;
        else
            m_pending.push_back(file);
    }
}

void MBFileReasonsReport::showPending(View* parent)
{
    MBBatchJobStarter* starter = MBBatchJobStarter::installed();
    // Returns before the list is taken, so the files keep waiting for a call that can show them.
    if (!parent || !starter)
        return;
    ImportRefusals shown;
    {
        std::lock_guard<Lock> hold(m_lock);
        // With a quiet time of 1.5 seconds and files added at 0, 1 and 2 seconds, the report comes
        // at 3.5 seconds at the earliest.
        if (Timer::timeStamp() - m_lastAdd < m_wording.quietSeconds)
            return;
        // The swap empties the pending list under the lock; files added while the report is being
        // prepared go into the next one.
        shown.swap(m_pending);
    }
    if (shown.empty())
        return;
    // By name, as a folder lists them.
    std::stable_sort(shown.begin(), shown.end(), [](const ImportRefusal& a, const ImportRefusal& b) {
        // Only the file name is compared; the stable sort keeps equal names from different folders
        // in the order they were added.
        return a.path.lastPathComponent().isSmallerAlphaNumeric(b.path.lastPathComponent());
    });
    // The two lists run in parallel: a path and its reason share the same index.
    std::vector<String> paths;
    std::vector<String> reasons;
    for (const ImportRefusal& refusal : shown) {
        paths.push_back(refusal.path);
        reasons.push_back(refusal.reason);
    }
    starter->showFileReport(parent, m_wording.title(), m_wording.message(shown.size()), paths, reasons);
}

} // namespace orvel
