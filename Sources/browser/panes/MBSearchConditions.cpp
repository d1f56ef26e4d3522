/*
 * Turns the search fields into condition blocks, turns blocks back into fields, and passes them to
 * smart groups. The last entry of conditionBlocks is the one the fields edit; newBlock finishes it
 * and appends an empty one, while earlier blocks stay as they are. conditionsLock guards the list,
 * and the methods that read or change it take the lock themselves in short scopes, so they are to
 * be called without holding it.
 */
#include "browser/panes/MBSearchController.h"

#include "browser/MBPreviewController.h"
#include "browser/panes/MBMetadataMenu.h"
#include "browser/panes/MBPaneHost.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "catalog/MediaFileInfoText.h"
#include "catalog/UnitFold.h"
#include "core/NumberText.h"
#include "core/RWLockGuards.h"
#include "core/SearchFold.h"
#include "metadata/MetadataFieldID.h"
#include "platform/linux/Language.h"
#include "thesaurus/MBThesaurusTreeView.h"
#include "ui/Caption.h"
#include "ui/PopupButton.h"
#include "ui/TextField.h"

#include <cmath>

namespace orvel {

namespace {

constexpr int conditionsSlot = 204;
constexpr int untitledSlot = 407;
constexpr int isEqualTo = 5;
// Lies outside the ids 1 to 9 of the condition pop-ups, so the code alone marks a condition as the
// keyword one.
constexpr int keywordMatch = 10;
constexpr int fileInfoChoice = 1;

struct KeywordMode {
    int item;
    int flag;
};
// In the pop-up's order, which is also the order the flags are read back in.
constexpr KeywordMode keywordModes[] = { { 11, 4 }, { 12, 8 }, { 13, 1 }, { 14, 2 } };

struct SizeUnit {
    const char* name;
    double bytes;
};
// As values are stored.
constexpr SizeUnit sizeUnits[] = { { "KB", 1e3 }, { "MB", 1e6 }, { "GB", 1e9 }, { "TB", 1e12 } };

// The id of the chosen item, which is the pop-up's value; 0 for none.
int chosenItem(const PopupButton* popup)
{
    double value = popup->doubleValue(0);
    return std::isfinite(value) && value >= 1 && value <= 1e9 ? int(value) : 0;
}

} // namespace

String MBSearchController::sizeInBytes(const String& folded)
{
    for (const SizeUnit& unit : sizeUnits) {
        if (folded.find(String(unit.name)) < 0)
            continue;
        String rest = folded;
        rest.replace(String(unit.name), String());
        // The upper limit lies just below the largest 64-bit integer, about 9.22e18, so llround
        // cannot overflow.
        double bytes = parseDouble(rest.asCString()) * unit.bytes;
        // The range is checked on the exact product; only then is it rounded ("0.297 KB" is
        // 297 bytes, where truncating the product gives 296).
        if (!std::isfinite(bytes) || bytes < 0 || bytes >= 9.2e18)
            return rest;
        return String(formatInteger(std::llround(bytes)).c_str());
    }
    return folded;
}

int MBSearchController::keywordFlags() const
{
    int item = chosenItem(keywordModePopup);
    for (const KeywordMode& mode : keywordModes)
        if (mode.item == item)
            return mode.flag;
    return -1;
}

void MBSearchController::showConditionsText()
{
    GetCurrentLibraryAutoRelease current;
    String text(tableText(conditionsSlot), String(": "));
    ReadLockHold hold(conditionsLock);
    if (current.library)
        text = String(text, MediaBrowserFile::conditionListToString(conditionBlocks, current.library));
    conditionsCaption->setCaption(text, orvel_LanguageAny);
}

// Rebuilds just the last block from the controls; its Extend and the earlier blocks are kept. An
// empty list first gets a block, so the list is not empty afterwards. A field with text counts
// even when the present choice hides its row.
void MBSearchController::buildConditionList()
{
    {
        WriteLockHold hold(conditionsLock);
        if (conditionBlocks.empty())
            conditionBlocks.emplace_back();
        MediaFileFindConditionBlock& block = conditionBlocks.back();
        block.AnyField = chosenItem(matchPopup) == matchAny;
        block.Conditions.clear();
        if (keywordTree) {
            // -1 means no known mode is chosen; the block then keeps the flags it had.
            if (int flags = keywordFlags(); flags >= 0)
                block.Flags = flags;
            String path = keywordTree->currentPathAsString();
            if (!path.isEmpty()) {
                MediaFileFindConditionBlockField keyword;
                keyword.MetadataID = 0;
                keyword.Condition = keywordMatch;
                keyword.setValue(unitFolded(path));
                block.Conditions.push_back(keyword);
            }
        }
        for (auto& [id, field] : valueFields) {
            String text = field->text();
            if (text.isEmpty())
                continue;
            // sizeInBytes works on the folded form, so this must come first.
            text = MediaFileFindConditionBlockField::storedForm(text);
            if (id == StaticMetadata_FileSize)
                text = sizeInBytes(text);
            MediaFileFindConditionBlockField condition;
            condition.MetadataID = id;
            condition.Condition = chosenItem(conditionPopups[id]);
            condition.setValue(text);
            block.Conditions.push_back(condition);
        }
    }
    showConditionsText();
}

// Extend goes on the block being finished, not on the new one: with blocks [A], true gives [A with
// Extend, empty]. An empty list stays empty.
void MBSearchController::newBlock(bool extend)
{
    WriteLockHold hold(conditionsLock);
    if (conditionBlocks.empty())
        return;
    conditionBlocks.back().Extend = extend;
    conditionBlocks.emplace_back();
}

// The fields must be blank before buildConditionList reads them, or the old search would come
// back. Afterwards the list holds one block without conditions.
void MBSearchController::reset(bool recalibrate)
{
    {
        WriteLockHold hold(conditionsLock);
        conditionBlocks.clear();
    }
    updateEnabledFields();
    resetFields();
    buildConditionList();
    if (recalibrate)
        recalibrateGrid();
}

void MBSearchController::gradConditions(std::vector<MediaFileFindConditionBlock>& blocks)
{
    ReadLockHold hold(conditionsLock);
    blocks = conditionBlocks;
}

bool MBSearchController::canCreateSmartFolder() { return searchActive(); }

bool MBSearchController::canUpdateSmartFolder()
{
    bool active = searchActive();
    MediaBrowserGroup* group = host->findUniqueSelectedGroup();
    bool smart = group && group->type == SMARTGROUP;
    if (group)
        group->release();
    return active && smart;
}

// With a smart group selected, its conditions are replaced by the present blocks; otherwise a new
// group is made. The catalogue's write lock is taken first and conditionsLock inside it, just for
// the copy; keep that order wherever both are needed.
void MBSearchController::createSmartFolder()
{
    MediaBrowserGroup* group = host->findUniqueSelectedGroup();
    if (group && group->type == SMARTGROUP) {
        {
            GetCurrentLibraryAutoRelease current;
            if (MediaBrowserLibrary* catalogue = current.library) {
                catalogue->lock(true);
                {
                    ReadLockHold hold(conditionsLock);
                    group->conditions = conditionBlocks;
                }
                group->smartRebuild = true;
                group->rebuildSmartFolder();
                catalogue->unlock(true);
                catalogue->setDirty();
            }
        }
        host->redrawFolders();
        group->release();
        return;
    }
    if (group)
        group->release();
    std::vector<MediaFileFindConditionBlock> blocks;
    gradConditions(blocks);
    host->newSmartFolder(tableText(untitledSlot), blocks);
}

// Starts from blank fields, so a field without a condition in the last block ends up empty. An
// empty list, or a last block with Flags of -1, leads to a full reset instead.
void MBSearchController::conditionListToFields()
{
    MediaFileFindConditionBlock last;
    {
        ReadLockHold hold(conditionsLock);
        if (!conditionBlocks.empty())
            last = conditionBlocks.back();
        else
            last.Flags = -1;
    }
    if (last.Flags == -1) {
        reset(false);
        return;
    }
    resetFields();
    matchPopup->setDoubleValue(last.AnyField ? matchAny : matchAll, 0, false);
    // The first table entry whose bit is set wins: Flags 5 holds bits 4 and 1 and gives item 11.
    // Flags 0 also gives item 11, through this default.
    int mode = keywordModes[0].item;
    for (const KeywordMode& candidate : keywordModes) {
        if (last.Flags & candidate.flag) {
            mode = candidate.item;
            break;
        }
    }
    keywordModePopup->setDoubleValue(mode, 0, false);
    // A level change reported while the path is being set would otherwise run a search, which
    // rebuilds the last block from half-filled fields.
    ignoreTreeNotifications = true;
    {
        // `last` is a copy; the lock is for valueFields and conditionPopups, which buildFields
        // replaces under it.
        ReadLockHold hold(conditionsLock);
        for (const MediaFileFindConditionBlockField& condition : last.Conditions) {
            if (condition.Condition == keywordMatch) {
                if (keywordTree)
                    keywordTree->setPathFromString(condition.Value);
                continue;
            }
            auto field = valueFields.find(condition.MetadataID);
            if (field == valueFields.end())
                continue;
            field->second->setStringValue(condition.Value, 0, false);
            conditionPopups[condition.MetadataID]->setDoubleValue(condition.Condition, 0, false);
        }
    }
    ignoreTreeNotifications = false;
    showConditionsText();
}

// The old search is cleared first, since a later reset would blank the new values. setChoice sends
// no message, so the rows are updated by an explicit call. A movie yields up to six conditions and
// a sound up to three; an empty codec adds none.
void MBSearchController::findSimilarFiles(
    MediaType type, String codec, long long fileSize, int width, int height, double duration)
{
    GetCurrentLibraryAutoRelease current;
    host->showCatalogueTopLevel();
    reset(true);
    setChoice(fileInfoChoice);
    updateFieldsVisibilty();
    // Reported: a search run.
    matchPopup->setDoubleValue(matchAll, 0, true);
    std::vector<std::pair<int, String>> rows = {
        { StaticMetadata_Type, mediaTypeName(type) },
        { StaticMetadata_Codec, codec },
        { StaticMetadata_FileSize, String(formatInteger(fileSize).c_str()) },
    };
    if (type != MediaTypeSound && type != MediaTypeUnknown && type != MediaTypeNotImported) {
        rows.push_back({ StaticMetadata_Width, String(formatInteger(width).c_str()) });
        rows.push_back({ StaticMetadata_Height, String(formatInteger(height).c_str()) });
    }
    if (type == MediaTypeMovie)
        rows.push_back({ StaticMetadata_Duration, String(formatFixed15(duration).c_str()) });
    for (auto& [id, text] : rows) {
        auto field = valueFields.find(id);
        if (field == valueFields.end())
            continue;
        // The value goes in while the pop-up still says "contains". Setting the pop-up afterwards
        // is reported too, so the last search uses the new condition.
        field->second->setStringValue(text, 0, true);
        conditionPopups[id]->setDoubleValue(isEqualTo, 0, true);
    }
}

} // namespace orvel
