#include "catalog/DirectoryWatcher.h"
#include "catalog/FolderEntry.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Timer.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "platform/linux/File.h"

#include <atomic>

namespace orvel {

namespace {

// The import leaves the catalogue's last import alone: a folder's own changes are no import.
constexpr int diskFolderImportFlags = 2;

// Long enough for another program to delete or move a file aside and write it again.
std::atomic<double> s_absenceGrace { 2.0 };
// The report that looks again comes a little after the grace, so that it finds it over.
constexpr double reportAgainMargin = 0.05;

// The path may hold another file than the one a media or a stored preview was made of. Its
// metadata record stays: the user's fields and the edits not yet written are still the user's,
// and the new file's own values come into it with its new preview.
void forgetMediaOf(MediaServer* server, const String& path)
{
    server->reloadMedia(server->urlToID(path, false), false, false);
    if (MediaPreviewCache* cache = server->previewCache())
        cache->removePreview(path, true);
}

} // namespace

double MediaBrowserGroup::absenceGrace() { return s_absenceGrace.load(); }

void MediaBrowserGroup::setAbsenceGraceForTesting(double seconds) { s_absenceGrace.store(seconds); }

bool MediaBrowserGroup::listDiskFolder(const String& folder, std::set<String, StringLess>& found)
{
    std::vector<String> names;
    if (!File::folderItems(folder, names))
        return false;
    MediaServer* server = MediaServer::server();
    for (const String& name : names) {
        if (name.beginsWith(String(".")))
            continue;
        String path = folder;
        path.appendPathComponent(name);
        // Only files and packages: the type test below must never open a pipe or a device.
        if (FolderEntry::kindOf(path) != FolderEntry::Kind::other)
            continue;
        if (server->urlToType(path) != MediaTypeUnknown)
            found.insert(path);
    }
    return true;
}

void MediaBrowserGroup::applyDiskFolderChange(const std::set<String, StringLess>& found)
{
    if (type != DISKGROUP)
        return;
    const double now = Timer::timeStamp();
    const double grace = absenceGrace();
    MediaServer* server = MediaServer::server();
    std::set<String, StringLess> kept = found;
    std::map<String, double, StringLess> absent;
    for (auto& [urlID, item] : content) {
        const String& url = item->url();
        auto since = m_absentSince.find(url);
        if (found.count(url)) {
            // Written again while it was missing: a new file under the old path.
            if (since != m_absentSince.end())
                forgetMediaOf(server, url);
            continue;
        }
        double first = since == m_absentSince.end() ? now : since->second;
        if (now - first < grace) {
            kept.insert(url);
            absent.emplace(url, first);
        }
    }
    m_absentSince.swap(absent);
    bool changed = dropContentExcept(kept);
    importNewDiskFiles(found);
    if (changed)
        notifyModified();
    if (DirectoryWatcher* watcher = DirectoryWatcher::mainWatcher()) {
        watcher->addPath(path);
        // Nothing else may change in the folder: the watcher looks again once the grace is over.
        if (!m_absentSince.empty())
            watcher->reportAgainAfter(path, grace + reportAgainMargin);
    }
}

void MediaBrowserGroup::importNewDiskFiles(const std::set<String, StringLess>& foundPaths)
{
    if (!m_catalogue)
        return;
    std::set<String, StringLess> held;
    for (auto& [urlID, item] : content)
        held.insert(item->url());
    std::vector<Object*> newItems;
    MediaServer* server = MediaServer::server();
    for (const String& path : foundPaths) {
        if (held.count(path))
            continue;
        auto* item = new MediaBrowserFile;
        item->setURL(path, true);
        item->retain();
        newItems.push_back(item);
        forgetMediaOf(server, path);
    }
    if (newItems.empty())
        return;
    m_catalogue->importFiles(newItems, this, diskFolderImportFlags, nullptr);
    for (Object* item : newItems)
        item->release();
}

void MediaBrowserLibrary::rebuildDiskFolders()
{
    lock(true);
    rebuildDiskFolders(m_rootGroup);
    unlock(true);
}

void MediaBrowserLibrary::rebuildDiskFolders(MediaBrowserGroup* group)
{
    for (MediaBrowserGroup* subgroup : group->subgroups) {
        subgroup->rebuildDiskFolder();
        rebuildDiskFolders(subgroup);
    }
}

} // namespace orvel
