#include "browser/panes/MBApplyMetadataController.h"

#include "browser/panes/MBMetadataMenu.h"
#include "browser/panes/PaneViews.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/RWLockGuards.h"
#include "metadata/MetadataFieldID.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/LineView.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace orvel {

std::vector<MBMetadataField> MBApplyMetadataController::rowsOfChoice(int shown)
{
    if (shown < MBMetadataMenu::layoutChoiceBase)
        return metadataFields;
    std::vector<int> ids = MBMetadataMenu::layoutFieldIDs(shown);
    std::map<int, const MBMetadataField*> byID;
    for (const MBMetadataField& row : metadataFields)
        byID[row.metadataID] = &row;
    std::vector<MBMetadataField> rows;
    for (int id : ids)
        if (auto row = byID.find(id); row != byID.end())
            rows.push_back(*row->second);
    return rows;
}

void MBApplyMetadataController::updateFieldsVisibilty()
{
    int v = choice();
    float y = 11;
    {
        WriteLockHold frames(View::setFrameLock());
        ReadLockHold hold(fieldViewsLock);
        editFieldsButton->setVisible(v == MBMetadataMenu::metadataUser && !editFieldMode);
        locateButton->setVisible(v == MBMetadataMenu::metadataGPS && !editFieldMode);
        hideGroupHeadings(groupCaptions, groupLines);
        float w;
        {
            ReadLockHold scroll(fieldsScrollView->viewLock());
            Rectangle r = fieldsScrollView->frame();
            w = r.right - r.left;
        }
        bool layout = v >= MBMetadataMenu::layoutChoiceBase;
        std::vector<MBMetadataField> rows = rowsOfChoice(v);
        if (layout) {
            for (const MBMetadataField& row : metadataFields) {
                row.caption->setVisible(false);
                row.valueField->setVisible(false);
                if (row.markButton) {
                    row.markButton->setVisible(false);
                    row.markButton->setStringID(String("I"));
                }
            }
        }
        bool all = v == MBMetadataMenu::metadataAll;
        int groupShown = MBMetadataMenu::groupShown(MBMetadataMenu::MetadataPane, v);
        bool restricted = !all && !layout && groupShown >= 0;
        bool narrow = w < 200;
        int current = -1;
        for (const MBMetadataField& row : rows) {
            int g = metadataGroupOf(row.metadataID);
            if (g != current) {
                current = g;
                if (all && g >= 0 && g < 8) {
                    placeGroupHeading(groupCaptions[g], groupLines[g], y, w);
                    y += 30;
                }
            }
            bool hidden = restricted && g != groupShown;
            if (!hidden && !layout && (g == MetadataGroup_EXIF || g == MetadataGroup_GPS))
                hidden = row.valueField->text().isEmpty();
            if (!hidden) {
                row.caption->setFrame({ 17, y, 157, y + 15 });
                row.valueField->setFrame({ 162, y - 4, w - 63, y + 16 });
                if (row.markButton)
                    row.markButton->setFrame({ w - 53, y - 4, w - 33, y + 16 });
                y += 20;
            }
            row.caption->setVisible(!hidden);
            row.valueField->setVisible(!hidden);
            if (row.markButton) {
                row.markButton->setStringID(hidden ? String("I") : String());
                row.markButton->setVisible(!hidden && !narrow);
            }
        }
    }
    Rectangle content;
    {
        ReadLockHold hold(fieldsView->viewLock());
        content = fieldsView->frame();
    }
    fieldsView->setFrame({ content.left, 0, content.right, y });
    fieldsScrollView->calibrate();
    updateApplyButtons();
}

} // namespace orvel
