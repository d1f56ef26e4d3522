#pragma once

#include "batch/MBBatchJob.h"

namespace orvel {

struct BatchCopyList;
class MediaBrowserGroup;

// Copies the files of the chosen catalogue groups into a folder the user picks, recreating
// the group tree there: each group becomes a folder, and each file lands in the folder of the
// group that holds it (a file in two groups is copied into both). All folders are made
// before the first file is copied.
class MBBatchGroupCopy : public MBBatchJob {
public:
    // `groups` holds MediaBrowserGroup objects: duplicates of the groups chosen.
    MBBatchGroupCopy(View* parent, MediaBrowserLibrary* library, List& groups);
    ~MBBatchGroupCopy() override;

    // The folder a group's files go to inside its parent's folder: its name with ":", "/"
    // and "\" turned into blanks; "." and ".." made of blanks, so that no group leads out of
    // the chosen folder.
    static String folderNameOf(const String& groupName);

    static const BatchJobLook look;

protected:
    void runBody(std::vector<String>& failures) override;

private:
    // Makes the folder of the group and those of its sub-groups, depth first, and adds their
    // files to the list. False, after telling the user, when a folder cannot be made.
    bool prepareHierachy(MediaBrowserGroup* group, String parentFolder, BatchCopyList& list);
};

} // namespace orvel
