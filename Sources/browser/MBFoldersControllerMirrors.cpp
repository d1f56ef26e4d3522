// The folders panel's refusals in a folder's mirror (a disk-folder group): its content follows
// the folder, so a group made or dropped there, or files imported into it, would not stay.

#include "browser/MBFoldersController.h"

#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "platform/linux/Language.h"
#include "ui/Button.h"
#include "ui/RootView.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/TreeView.h"

namespace orvel {

namespace {

constexpr int newGroupTooltipSlot = 275;

} // namespace

// Null counts as no mirror, so callers may pass a level without checking it first.
bool MBFoldersController::isFolderMirror(const MediaBrowserGroup* group) { return group && group->type == DISKGROUP; }

// Resolves a drop position to the group that would receive the drop. With 3 subgroups, index 1
// gives the second one, while -1 or 3 gives the level itself; a null level comes back as null.
MediaBrowserGroup* MBFoldersController::subgroupOrLevel(MediaBrowserGroup* level, int index)
{
    if (level && index >= 0 && size_t(index) < level->subgroups.size())
        return level->subgroups[size_t(index)];
    return level;
}

String MBFoldersController::folderMirrorRefusal()
{
    return localized("A folder's mirror follows its folder on disk: it takes no groups or files.",
        "Le miroir d'un dossier suit son dossier sur le disque : il ne prend ni groupes ni fichiers.",
        "Der Spiegel eines Ordners folgt dem Ordner auf der Platte: er nimmt keine Gruppen oder Dateien auf.");
}

void MBFoldersController::showFolderMirrorRefusal(const String& title)
{
    if (RootView* root = dialogParent())
        new FloatingQuickMessageView(title, folderMirrorRefusal(), root);
}

void MBFoldersController::updateNewGroupButton()
{
    if (!newGroupButton)
        return;
    // The lock covers just the read of currentLevel; the button is changed after it is released.
    lock();
    bool mirror = isFolderMirror(currentLevel);
    unlock();
    // The button's own state tells whether anything changed: in a mirror with the button already
    // disabled, both sides are false and the tooltip is left alone.
    if (newGroupButton->enabled.load() == !mirror)
        return;
    newGroupButton->enabled = !mirror;
    newGroupButton->setTooltip(mirror ? folderMirrorRefusal() : tableText(newGroupTooltipSlot), -1);
    newGroupButton->refresh(false);
}

void MBFoldersController::notifyDropRefused(ColumnListView*, int index) { explainRefusedDrop(nullptr, index); }

void MBFoldersController::notifyDropRefused(TreeView*, Object* super, int index)
{
    // A super that is not a group ends here. Passed on as null, it would be taken for
    // currentLevel.
    if (auto* group = dynamic_cast<MediaBrowserGroup*>(super))
        explainRefusedDrop(group, index);
}

// A null level stands for currentLevel, which is how the column list calls it. Nothing is shown
// when no library is loaded or the target is not a mirror.
void MBFoldersController::explainRefusedDrop(MediaBrowserGroup* level, int index)
{
    bool mirror = false;
    {
        GetCurrentLibraryAutoRelease current;
        if (!current.library || current.library->loadState() != LibraryLoaded)
            return;
        lock();
        mirror = isFolderMirror(subgroupOrLevel(level ? level : currentLevel, index));
        unlock();
    }
    // Shown once the catalogue is unlocked: the message view takes the view tree's locks.
    if (mirror)
        showFolderMirrorRefusal(tableText(groupsTitleSlot));
}

} // namespace orvel
