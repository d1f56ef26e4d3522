// Before GTK's X11 header, whose macros (None, Bool) gtest's own names would meet.
#include <gtest/gtest.h>

#include "platform/linux/GtkHost.h"
#include "platform/linux/GtkLibrary.h"

#include "support/MappedLibrary.h"

using namespace orvel;

namespace {

// A process with every library of the program maps none of GTK's until it is first needed:
// its start no longer loads and relocates GTK and what it alone brings. Starting it on the
// display (as the clipboard and the dialogs do) loads it.
TEST(GtkLibraryTest, IsLoadedByItsFirstUseNotByTheStart)
{
    for (const char* library : { "libgtk-3.so", "libgdk-3.so", "libatk-1.0.so", "libpango-1.0.so", "libcairo.so" })
        EXPECT_FALSE(libraryMapped(library)) << library;

    EXPECT_TRUE(GtkHost::start());
    EXPECT_EQ(GtkLibrary::get().loadProblem(), "");
    for (const char* library : { "libgtk-3.so", "libgdk-3.so" })
        EXPECT_TRUE(libraryMapped(library)) << library;
    EXPECT_NE(gtk().gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), nullptr);
}

} // namespace
