#pragma once

namespace orvel {

// Gives the browser its "HTML Export..." command and the web options dialogs of groups and
// items: the export dialog and what it exports from are made on first use and deleted with
// the browser.
void installBrowserGalleryExport();

} // namespace orvel
