#pragma once

#include "core/Date.h"
#include "core/Object.h"
#include "core/String.h"

#include <atomic>
#include <map>
#include <vector>

namespace orvel {

class Dictionary;
class MBMetadata;

// A catalogue item: one media file (or one image-sequence folder) named by its path, with the
// file properties the catalogue remembers, its per-catalogue user metadata and its manual
// sort positions. Its fields are read under its catalogue's data lock and changed under it
// for writing, except on items that no catalogue holds yet.
class MediaBrowserFile : public Object {
public:
    // An empty item: not imported, URL id not asked yet.
    MediaBrowserFile();
    ~MediaBrowserFile() override;

    // With `canonical` the path is stored in the composed canonical form, as names typed or
    // read from catalogues are, so that the same file compares equal however it arrived. The
    // cached URL id and volume name stay: the media server moves the id with the file.
    virtual void setURL(String path, bool canonical);
    // Recomputes the display and sort names from the URL.
    virtual void prepareURL();
    // The name of the volume holding the file, found once per item.
    virtual void volume(String& name);
    // A copy of every field, except that the copy is in no group (nGroup 0), has no metadata
    // source descriptor and shares the metadata record. Returned floating.
    virtual MediaBrowserFile* duplicate();

    // The media server's id of the item's path, asked once and cached.
    int urlID();
    // Fills the cache without asking the media server (readers that already know the id).
    void setURLID(int id) { m_urlID.store(id, std::memory_order_relaxed); }
    int cachedURLID() const { return m_urlID.load(std::memory_order_relaxed); }

    const String& url() const { return m_url; }
    const String& displayName() const { return m_displayName; }
    const String& sortName() const { return m_sortName; }

    // Retains the new record before releasing the old one.
    void setMetadata(MBMetadata*);
    MBMetadata* metadata() const { return m_metadata; }
    void setMetadataSourceDescriptor(Dictionary*);
    Dictionary* metadataSourceDescriptor() const { return m_metadataSourceDescriptor; }

    Object* clone() const override;
    // The item's path.
    String asString() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;

    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("MURL"); }

    // The groups whose content holds the item, plus one while the last import holds it.
    int nGroup { 0 };
    // Values of the catalogue's user fields: field id -> interned value key.
    std::map<int, long long> userMetadata;
    // Position in each hand-sorted group, keyed by the group's sorter id.
    std::map<int, int> manualPositions;
    int mediaType;
    String videoCodec;
    String soundCodec;
    double duration { 0.0 };
    double fps { 0.0 };
    int32_t width { 0 };
    int32_t height { 0 };
    Date creationDate;
    Date modifDate;
    int64_t fileSize { 0 };
    int32_t rate { 0 };
    // A SimpleRenderTransform code, 0..7.
    int32_t orientation { 0 };
    // Cell width the preview grid last cut the captions for; 0 makes it cut them again.
    int displayTextWidth { 0 };
    // Caption texts cached by the preview grid's cells.
    String thumbnailNameText;
    String listNameText;
    String listTypeText;
    String listFormatText;
    String listSizeText;
    // The key of the grid's hand-made order, written just before the grid sorts.
    int manualSortPosition { -1 };
    // URL ids of other files shown as alternative pictures of the item.
    std::vector<int> alternativeImages;

private:
    MediaBrowserFile(const MediaBrowserFile&);

    String m_url;
    String m_displayName;
    String m_sortName;
    MBMetadata* m_metadata { nullptr };
    String m_volumeName;
    std::atomic<int> m_urlID { -1 };
    Dictionary* m_metadataSourceDescriptor { nullptr };
};

} // namespace orvel
