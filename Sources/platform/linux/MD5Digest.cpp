/*
 * Runs GLib's MD5 checksum over one buffer and returns the raw digest bytes, not hexadecimal text,
 * so the string may hold zeros.
 */
#include "platform/linux/MD5Digest.h"

#include <glib.h>

namespace orvel {

std::string md5Digest(const void* bytes, size_t size)
{
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_MD5);
    g_checksum_update(checksum, static_cast<const guchar*>(bytes), gssize(size));
    guint8 digest[16];
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_checksum_free(checksum);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

} // namespace orvel
