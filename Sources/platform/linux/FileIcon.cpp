/*
 * Turns a path into a pixel buffer in three steps: GIO names the icon for the file, the GTK theme
 * renders it at the wanted size, and the pixels are copied into a tightly packed IconBitmap. The
 * helpers that return a GIcon or GdkPixbuf hand over a reference, which fileIcon releases as soon
 * as the next step has used it. A failure at any step ends as an empty optional.
 */
#include "platform/linux/FileIcon.h"

#include "core/FileSystemPath.h"
#include "platform/linux/GtkLibrary.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

namespace orvel {

namespace {

// The theme of the desktop's screen once GTK runs; before that (and in tests) one theme of our
// own, made once, that still finds the installed themes. Icons are looked up on the main thread
// only, as GTK wants.
GtkIconTheme* iconTheme()
{
    if (gtk().gdk_display_get_default())
        return gtk().gtk_icon_theme_get_default();
    static GtkIconTheme* ownTheme = gtk().gtk_icon_theme_new();
    return ownTheme;
}

GIcon* iconOfFile(const String& path)
{
    GFile* file = g_file_new_for_path(stringToPOSIX(path).c_str());
    GFileInfo* info = g_file_query_info(
        file, G_FILE_ATTRIBUTE_STANDARD_ICON, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    g_object_unref(file);
    if (!info)
        return nullptr;
    // The info lends its icon without giving a reference, so one is taken before the info is
    // released; otherwise the icon could die with it.
    GIcon* icon = g_file_info_get_icon(info);
    if (icon)
        g_object_ref(icon);
    g_object_unref(info);
    return icon;
}

GdkPixbuf* loadIcon(GIcon* icon, int side)
{
    GtkIconTheme* theme = iconTheme();
    // The forced size has the icon scaled to `side` when the theme holds only other sizes.
    GtkIconInfo* info = gtk().gtk_icon_theme_lookup_by_gicon(theme, icon, side, GTK_ICON_LOOKUP_FORCE_SIZE);
    GdkPixbuf* pixbuf = info ? gtk().gtk_icon_info_load_icon(info, nullptr) : nullptr;
    if (info)
        g_object_unref(info);
    return pixbuf;
}

// GdkPixbuf keeps straight alpha; the bitmap holds it premultiplied, as the system's bitmaps do.
IconBitmap toBitmap(GdkPixbuf* pixbuf)
{
    IconBitmap bitmap;
    bitmap.width = gdk_pixbuf_get_width(pixbuf);
    bitmap.height = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    // The empty bitmap returned here has no bytes, which fileIcon takes as failure.
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels != (alpha ? 4 : 3) || bitmap.width <= 0
        || bitmap.height <= 0)
        return {};
    bitmap.bitsPerPixel = channels * 8;
    bitmap.bytesPerRow = bitmap.width * channels;
    bitmap.bytes.resize(size_t(bitmap.bytesPerRow) * size_t(bitmap.height));
    const guint8* source = gdk_pixbuf_read_pixels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < bitmap.height; ++y) {
        // Source rows may be padded while output rows are not: 5 RGB pixels fill 15 bytes, but the
        // stride may be 16.
        const guint8* row = source + size_t(y) * size_t(stride);
        uint8_t* out = bitmap.bytes.data() + size_t(y) * size_t(bitmap.bytesPerRow);
        // x counts bytes, not pixels.
        for (int x = 0; x < bitmap.width * channels; x += channels) {
            unsigned a = alpha ? row[x + 3] : 255;
            // Division rounds down: colour 200 at alpha 128 gives 25600 / 255 = 100.
            for (int c = 0; c < 3; ++c)
                out[x + c] = uint8_t(alpha ? row[x + c] * a / 255 : row[x + c]);
            if (alpha)
                out[x + 3] = uint8_t(a);
        }
    }
    return bitmap;
}

} // namespace

std::optional<IconBitmap> fileIcon(const String& path, int side)
{
    GIcon* icon = iconOfFile(path);
    if (!icon)
        return std::nullopt;
    GdkPixbuf* pixbuf = loadIcon(icon, side);
    g_object_unref(icon);
    if (!pixbuf)
        return std::nullopt;
    IconBitmap bitmap = toBitmap(pixbuf);
    g_object_unref(pixbuf);
    if (bitmap.bytes.empty())
        return std::nullopt;
    return bitmap;
}

} // namespace orvel
