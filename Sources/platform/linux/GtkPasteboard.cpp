#include "platform/linux/GtkPasteboard.h"

#include "core/FileSystemPath.h"
#include "platform/linux/GtkHost.h"
#include "platform/linux/GtkLibrary.h"
#include "platform/linux/SdlLibrary.h"

#include <SDL2/SDL.h>
#include <memory>
#include <string>

namespace orvel {

namespace {

constexpr const char* uriListTarget = "text/uri-list";
// What the desktop's file managers paste from.
constexpr const char* copiedFilesTarget = "x-special/gnome-copied-files";

enum TargetInfo : guint { UriListInfo = 1, CopiedFilesInfo, TextInfo, ImageInfo };

// The content served to the programs that ask, until another owner, this program's own text
// fields among them, takes the clipboard.
struct Offer {
    Offer() = default;
    Offer(const Offer&) = delete;
    Offer& operator=(const Offer&) = delete;
    ~Offer()
    {
        if (image)
            g_object_unref(image);
    }

    std::vector<std::string> uris;
    std::optional<std::string> text;
    GdkPixbuf* image { nullptr };
};

// What GTK serves for this program now, or null once another owner took the clipboard.
Offer* servedOffer = nullptr;

GtkClipboard* desktopClipboard() { return gtk().gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

void serveOffer(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data)
{
    const auto& offer = *static_cast<const Offer*>(data);
    if (info == UriListInfo) {
        std::vector<gchar*> list;
        for (const std::string& uri : offer.uris)
            list.push_back(const_cast<gchar*>(uri.c_str()));
        list.push_back(nullptr);
        gtk().gtk_selection_data_set_uris(selection, list.data());
    } else if (info == CopiedFilesInfo) {
        std::string copied = "copy";
        for (const std::string& uri : offer.uris)
            copied += "\n" + uri;
        gtk().gtk_selection_data_set(selection, gtk().gtk_selection_data_get_target(selection), 8,
            reinterpret_cast<const guchar*>(copied.data()), gint(copied.size()));
    } else if (info == TextInfo && offer.text) {
        gtk().gtk_selection_data_set_text(selection, offer.text->c_str(), gint(offer.text->size()));
    } else if (info == ImageInfo && offer.image) {
        gtk().gtk_selection_data_set_pixbuf(selection, offer.image);
    }
}

void forgetOffer(GtkClipboard*, gpointer data)
{
    if (servedOffer == data)
        servedOffer = nullptr;
    delete static_cast<Offer*>(data);
}

void serve(std::unique_ptr<Offer> offer)
{
    GtkTargetList* targets = gtk().gtk_target_list_new(nullptr, 0);
    if (!offer->uris.empty()) {
        gtk().gtk_target_list_add(targets, gtk().gdk_atom_intern_static_string(uriListTarget), 0, UriListInfo);
        gtk().gtk_target_list_add(targets, gtk().gdk_atom_intern_static_string(copiedFilesTarget), 0, CopiedFilesInfo);
    }
    if (offer->text)
        gtk().gtk_target_list_add_text_targets(targets, TextInfo);
    if (offer->image)
        gtk().gtk_target_list_add_image_targets(targets, ImageInfo, TRUE);
    gint count = 0;
    GtkTargetEntry* entries = gtk().gtk_target_table_new_from_list(targets, &count);
    // GTK owns the offer from here and frees it when the clipboard changes hands.
    Offer* served = offer.release();
    if (gtk().gtk_clipboard_set_with_data(desktopClipboard(), entries, guint(count), serveOffer, forgetOffer, served))
        servedOffer = served;
    else
        delete served;
    gtk().gtk_target_table_free(entries, count);
    gtk().gtk_target_list_unref(targets);
}

GdkPixbuf* pixbufOf(const PasteboardImage& image)
{
    GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(
        bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height, image.width * 4);
    g_bytes_unref(bytes);
    return pixbuf;
}

bool sdlClipboardAvailable() { return sdl().SDL_WasInit(SDL_INIT_VIDEO) != 0; }

} // namespace

std::vector<std::string> urisOfPaths(const std::vector<String>& paths)
{
    std::vector<std::string> uris;
    for (const String& path : paths) {
        // Only absolute paths have a URI; the others cannot be named to another program.
        if (gchar* uri = g_filename_to_uri(stringToPOSIX(path).c_str(), nullptr, nullptr)) {
            uris.emplace_back(uri);
            g_free(uri);
        }
    }
    return uris;
}

void GtkPasteboard::write(const PasteboardContent& content)
{
    if (content.isEmpty())
        return;
    if (!GtkHost::start()) {
        if (content.text && sdlClipboardAvailable())
            sdl().SDL_SetClipboardText(content.text->asCString().c_str());
        return;
    }
    auto offer = std::make_unique<Offer>();
    // A picture goes alone, as the image types.
    if (content.image) {
        offer->image = pixbufOf(*content.image);
    } else {
        if (content.fileNames)
            offer->uris = urisOfPaths(*content.fileNames);
        if (content.text)
            offer->text = content.text->asCString();
    }
    serve(std::move(offer));
    // Every type offered; GTK forgets it when another program takes the clipboard.
    gtk().gtk_clipboard_set_can_store(desktopClipboard(), nullptr, 0);
}

bool GtkPasteboard::holdsOwnWrite()
{
    // Another program's copy shows at once in the selection's owner, which is then no window of
    // this process; a copy in this program's own GTK widgets has let go of the offer.
    return GtkHost::isStarted() && servedOffer
        && gtk().gdk_selection_owner_get_for_display(gtk().gdk_display_get_default(), GDK_SELECTION_CLIPBOARD)
            != nullptr;
}

void GtkPasteboard::keepAfterExit()
{
    // GTK asks only while this program owns the clipboard, and gives up after ten seconds.
    if (GtkHost::isStarted())
        gtk().gtk_clipboard_store(desktopClipboard());
}

std::optional<std::vector<String>> GtkPasteboard::readFileNames()
{
    if (!GtkHost::start())
        return std::nullopt;
    GtkSelectionData* selection
        = gtk().gtk_clipboard_wait_for_contents(desktopClipboard(), gtk().gdk_atom_intern_static_string(uriListTarget));
    if (!selection)
        return std::nullopt;
    std::vector<String> paths;
    bool namesAnything = false;
    if (gchar** uris = gtk().gtk_selection_data_get_uris(selection)) {
        for (gchar** uri = uris; *uri; ++uri) {
            namesAnything = true;
            // Remote addresses are not files of this machine.
            if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
                paths.push_back(decodeFileSystemName(path));
                g_free(path);
            }
        }
        g_strfreev(uris);
    }
    gtk().gtk_selection_data_free(selection);
    // A list of web addresses only is no list of files: its text is what the user copied.
    if (namesAnything && paths.empty())
        return std::nullopt;
    return paths;
}

std::optional<String> GtkPasteboard::readText()
{
    if (!GtkHost::start()) {
        if (!sdlClipboardAvailable() || !sdl().SDL_HasClipboardText())
            return std::nullopt;
        char* text = sdl().SDL_GetClipboardText();
        String result(text);
        sdl().SDL_free(text);
        return result;
    }
    gchar* text = gtk().gtk_clipboard_wait_for_text(desktopClipboard());
    if (!text)
        return std::nullopt;
    String result(text);
    g_free(text);
    return result;
}

} // namespace orvel
