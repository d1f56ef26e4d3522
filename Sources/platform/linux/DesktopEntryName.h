#pragma once

#include "core/String.h"

namespace orvel {

// The name a user knows an application by. For a desktop entry, its Name in the language the
// program runs in (Name[fr] when French), else its plain Name; for anything else, or an entry
// that names nothing, the file name without folder and extension: "/Applications/Preview.app/"
// gives "Preview", "/usr/share/applications/org.gnome.eog.desktop" without a Name
// "org.gnome.eog". Any thread; an entry is read again only when its file changed.
String applicationShownName(const String& path);

// The entry's Name for that language code ("fr", "de", "en"), or its plain Name; empty when
// the file is no readable desktop entry or has no Name.
String desktopEntryName(const String& path, const String& language);

} // namespace orvel
