#pragma once

#include "e2e/support/ProcessMemory.h"
#include "e2e/support/ProgramSession.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace e2e {

// Drops the folder on the Groups panel, which imports it.
void dropFolder(ProgramSession&, const std::filesystem::path& folder);
// Whether the catalogue holds the folder's `count` pictures, each with what its preview says
// of it, and no import works.
bool catalogueTookIn(ProgramSession&, const std::filesystem::path& folder, int count);
// The same, with every preview stored by this run: an import that ended.
bool importEnded(ProgramSession&, const std::filesystem::path& folder, int count);
// Drops the folder of `count` pictures on the Groups panel and waits for their import and
// their previews.
void importPictures(ProgramSession&, const std::filesystem::path& folder, int count, std::chrono::milliseconds timeout);
// Shows the group's items in the grid (`anyItem` is one of them) and selects them all with the
// menus' "Select All".
void selectAllOf(ProgramSession&, const std::string& group, const std::string& anyItem, size_t count);
// Starts a slideshow of the selected items through its dialog, each picture shown for
// `seconds` as typed in its speed field.
void startSlideshow(ProgramSession&, const std::string& seconds);
// The same with each picture shown as briefly as the show can.
inline void startQuickSlideshow(ProgramSession& session) { startSlideshow(session, "0"); }
// The index of the window in front, which has the keys: the full-screen window during a show.
int frontWindow(ProgramSession&);
// Waits until the show has come to its picture number `pictures` (counted from 1), then
// leaves it with Escape, as the user does. `during` is called at every look while it runs.
void watchSlideshow(ProgramSession&, int pictures, std::chrono::milliseconds timeout,
    const std::function<void()>& during = [] {});

ProcessMemory memoryOf(ProgramSession&);
// Resident memory a moment after the program went idle: the media server gives back what it
// no longer needs on its own thread, a few times a second.
ProcessMemory settledMemoryOf(ProgramSession&);

} // namespace e2e
