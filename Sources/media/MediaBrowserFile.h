#pragma once

#include "core/String.h"

namespace orvel {

// A catalogue item: one media file named by its path. So far only what the system clipboard
// and drags need of it (the path it carries); the catalogues give it the rest.
class MediaBrowserFile : public Object {
public:
    MediaBrowserFile() = default;

    // With `canonical` the path is stored in the program's canonical form, as names typed or
    // read from catalogues are, so that the same file compares equal however it arrived.
    virtual void setURL(String path, bool canonical);
    // The media server's id of the item's path; 0 until the media server assigns ids.
    virtual int urlID() const { return m_urlID; }

    Object* clone() const override;
    // The item's path.
    String asString() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;

    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("MURL"); }

private:
    String m_url;
    int m_urlID { 0 };
};

} // namespace orvel
