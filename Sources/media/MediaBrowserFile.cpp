/*
 * Holds a media path as a catalogue item that reads back as its own text.
 */
#include "media/MediaBrowserFile.h"

namespace orvel {

void MediaBrowserFile::setURL(String path, bool canonical)
{
    if (canonical)
        path.convertToCanonical();
    m_url = path;
}

Object* MediaBrowserFile::clone() const
{
    auto* copy = new MediaBrowserFile;
    // Copied directly, not through setURL, so the path stays exactly as stored, canonical or not.
    copy->m_url = m_url;
    copy->m_urlID = m_urlID;
    return copy;
}

String MediaBrowserFile::asString() const { return m_url; }

String MediaBrowserFile::typeAsString() const { return classTypeAsString(); }

ObjectTypeID MediaBrowserFile::typeAsID() const { return classTypeAsID(); }

String MediaBrowserFile::classTypeAsString() { return String("mediaURL"); }

} // namespace orvel
