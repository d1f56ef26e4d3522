#pragma once

namespace orvel {

// Lets the folders panel start the batch jobs on the files of its selected groups: copy,
// copy with the groups, rename (one file or several), convert and the search for missing files.
void installFolderPanelJobs();

} // namespace orvel
