#include "catalog/MediaBrowserFile.h"

#include "catalog/UnitFold.h"
#include "core/Dictionary.h"
#include "core/WideUnits.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "metadata/MBMetadata.h"
#include "platform/linux/File.h"
#include "render/SimpleRenderTransform.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace orvel {

namespace {

const String& imageSequenceMark()
{
    static const String mark("(* IMAGE SEQUENCE)");
    return mark;
}

// The volume names are found under one process-wide lock; it lives to the end of the process
// so that a late caller never meets a destroyed mutex.
std::mutex& volumeNameLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// The volume names found, by item, under the lock above: most items are never asked, and those
// that are mostly share a few names.
std::unordered_map<const MediaBrowserFile*, SharedText>& volumeNames()
{
    static auto* names = new std::unordered_map<const MediaBrowserFile*, SharedText>;
    return *names;
}

// The index of the last `unit` in [start, end); -1 without one.
int lastIndexOfUnit(const uint16_t* units, int start, int end, uint16_t unit)
{
    for (int index = end - 1; index >= start; --index)
        if (units[index] == unit)
            return index;
    return -1;
}

// Where the last component of the first `end` units starts; a trailing "/" belongs to it.
int lastComponentStart(const uint16_t* units, int end)
{
    int last = end - 1;
    if (last >= 0 && units[last] == '/')
        --last;
    return lastIndexOfUnit(units, 0, last + 1, '/') + 1;
}

// Where the path's last component (a trailing "/" kept) without its extension lies, as
// lastPathComponent().withoutPathExtension() gives it; an image sequence's name is its folder's,
// extension included.
UnitSpan displayNameIn(UnitSpan path)
{
    const uint16_t* units = path.units;
    int end = path.length;
    int start = lastComponentStart(units, end);
    // A component that ends with "/" has no extension.
    if (end > start && units[end - 1] != '/') {
        int mark = lastIndexOfUnit(units, start, end, '.');
        if (mark >= 0)
            end = mark;
    }
    UnitSpan name { units + start, end - start };
    if (!(name == UnitSpan::of(imageSequenceMark())))
        return name;
    // The folder: the text before the last "/" that is not the final unit.
    int folderEnd = std::max(lastIndexOfUnit(units, 0, path.length - 1, '/'), 0);
    int folderStart = lastComponentStart(units, folderEnd);
    return { units + folderStart, folderEnd - folderStart };
}

// The captions of the items the grid has shown, by item, under their own lock; both live to the
// end of the process, as the volume names' do.
std::mutex& captionsLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::unordered_map<const MediaBrowserFile*, MediaBrowserFile::Captions>& allCaptions()
{
    static auto* captions = new std::unordered_map<const MediaBrowserFile*, MediaBrowserFile::Captions>;
    return *captions;
}

// A copy of a sort name's units where the item keeps its own.
std::unique_ptr<uint16_t[]> foldedCopy(NarrowableUnits sortName, bool kept)
{
    if (!kept)
        return nullptr;
    auto copy = std::make_unique_for_overwrite<uint16_t[]>(size_t(sortName.length));
    sortName.copyTo(copy.get());
    return copy;
}

// Retains the new object before releasing the old one, so that setting the same one is safe.
template<typename T>
void replaceRetained(T*& field, T* value)
{
    if (value)
        value->retain();
    if (field)
        field->release();
    field = value;
}

class MediaBrowserFileFactory : public ObjectTypeFactory {
public:
    MediaBrowserFileFactory()
        : ObjectTypeFactory("mediaURL", MediaBrowserFile::classTypeAsID())
    {
    }
    Object* newObject() override { return new MediaBrowserFile; }
};

MediaBrowserFileFactory theMediaBrowserFileFactory;

} // namespace

MediaBrowserFile::MediaBrowserFile()
    : mediaType(MediaTypeNotImported)
{
}

MediaBrowserFile::MediaBrowserFile(const MediaBrowserFile& other)
    : Object()
    , mediaType(other.mediaType)
    , rate(other.rate)
    , orientation(other.orientation)
    , olderThanFile(other.olderThanFile)
    , m_urlID(other.cachedURLID())
    , m_foldedName(foldedCopy(other.sortNameUnits(), other.m_foldedName != nullptr))
    , userMetadata(other.userMetadata)
    , width(other.width)
    , height(other.height)
    , creationDate(other.creationDate)
    , modifDate(other.modifDate)
    , fileSize(other.fileSize)
    , m_path(other.m_path)
    , m_displayNameStart(other.m_displayNameStart)
    , m_displayNameLength(other.m_displayNameLength)
{
    if (other.m_seldom) {
        // The copy has no descriptor of its own.
        m_seldom = std::make_unique<Seldom>(*other.m_seldom);
        m_seldom->metadataSourceDescriptor = nullptr;
    }
    setMetadata(other.m_metadata);
    if (other.m_captioned.load(std::memory_order_acquire)) {
        std::lock_guard guard(captionsLock());
        auto& all = allCaptions();
        all[this] = all[&other];
        m_captioned.store(true, std::memory_order_release);
    }
    std::lock_guard guard(volumeNameLock());
    if (other.m_volumeNameAsked) {
        volumeNames()[this] = volumeNames()[&other];
        m_volumeNameAsked = true;
    }
}

int MediaBrowserFile::countedMediaType() const
{
    return firstReadPending && mediaType == MediaTypeNotImported ? -1 : mediaType;
}

bool MediaBrowserFile::savesUndated() const
{
    // A file dated far ahead of the clock keeps its date: no save settles it, and every start
    // would read it again.
    if (olderThanFile)
        return true;
    const RacyFileTime look = modificationLook();
    return look.isRacy() && !look.isFarAhead();
}

int32_t MediaBrowserFile::displayedWidth() const
{
    return swapsSides(SimpleRenderTransform(orientation)) ? height : width;
}

int32_t MediaBrowserFile::displayedHeight() const
{
    return swapsSides(SimpleRenderTransform(orientation)) ? width : height;
}

MediaBrowserFile::~MediaBrowserFile()
{
    // Nothing else reaches an item being deleted: the flag needs no lock to be read.
    if (m_volumeNameAsked)
        forgetVolumeName();
    if (m_captioned.load(std::memory_order_acquire)) {
        std::lock_guard guard(captionsLock());
        allCaptions().erase(this);
    }
    if (m_metadata)
        m_metadata->release();
    if (Dictionary* descriptor = metadataSourceDescriptor())
        descriptor->release();
}

void MediaBrowserFile::setURL(String path, bool canonical)
{
    if (canonical)
        path.convertToCanonical();
    int givenID = 0;
    if (const void* kept = path.isEmpty() ? nullptr : MediaServer::server()->keptURL(UnitSpan::of(path), givenID))
        m_path.share(kept);
    else
        m_path.own(UnitSpan::of(path));
    prepareURL();
    // The file may have moved to another volume: its name is found again when asked.
    forgetVolumeName();
}

void MediaBrowserFile::forgetVolumeName()
{
    std::lock_guard guard(volumeNameLock());
    if (m_volumeNameAsked)
        volumeNames().erase(this);
    m_volumeNameAsked = false;
}

std::atomic<uint64_t> MediaBrowserFile::s_textRevision { 0 };
std::atomic<uint64_t> MediaBrowserFile::s_recordRevision { 0 };

void MediaBrowserFile::prepareURL()
{
    s_textRevision.fetch_add(1, std::memory_order_relaxed);
    WideUnits path(m_path.units());
    UnitSpan name = displayNameIn(path.span());
    m_displayNameStart = int32_t(name.units - path.span().units);
    m_displayNameLength = name.length;
    if (isUnitFolded(name)) {
        m_foldedName.reset();
    } else {
        m_foldedName = std::make_unique_for_overwrite<uint16_t[]>(size_t(name.length));
        unitFoldInto(name, m_foldedName.get());
    }
}

UnitSpan MediaBrowserFile::wideURLUnits(std::deque<String>& copies) const
{
    if (m_path.isOwn())
        return m_path.ownUnits();
    copies.push_back(url());
    return UnitSpan::of(copies.back());
}

String MediaBrowserFile::displayName() const
{
    return displayNameUnits().text();
}

String MediaBrowserFile::sortName() const { return sortNameUnits().text(); }

MediaBrowserFile::Seldom& MediaBrowserFile::seldom()
{
    if (!m_seldom)
        m_seldom = std::make_unique<Seldom>();
    return *m_seldom;
}

const String& MediaBrowserFile::noText()
{
    static const String empty;
    return empty;
}

MediaBrowserFile::Captions& MediaBrowserFile::captions()
{
    std::lock_guard guard(captionsLock());
    // A node's texts stay where they are as others come and go.
    Captions& made = allCaptions()[this];
    m_captioned.store(true, std::memory_order_release);
    return made;
}

void MediaBrowserFile::recutCaptions()
{
    if (!m_captioned.load(std::memory_order_acquire))
        return;
    std::lock_guard guard(captionsLock());
    allCaptions()[this].cutWidth = 0;
}

int MediaBrowserFile::captionCutWidth() const
{
    if (!m_captioned.load(std::memory_order_acquire))
        return 0;
    std::lock_guard guard(captionsLock());
    auto found = allCaptions().find(this);
    return found != allCaptions().end() ? found->second.cutWidth : 0;
}

void MediaBrowserFile::setVideoCodec(const String& codec)
{
    if (!codec.isEmpty() || m_seldom)
        seldom().videoCodec = codec;
}

void MediaBrowserFile::setSoundCodec(const String& codec)
{
    if (!codec.isEmpty() || m_seldom)
        seldom().soundCodec = codec;
}

void MediaBrowserFile::setDuration(double seconds)
{
    if (seconds != 0.0 || m_seldom)
        seldom().duration = seconds;
}

void MediaBrowserFile::setFps(double framesPerSecond)
{
    if (framesPerSecond != 0.0 || m_seldom)
        seldom().fps = framesPerSecond;
}

void MediaBrowserFile::setModificationLook(const RacyFileTime& look)
{
    if (look.isRacy())
        seldom().modificationLook = look;
    else if (m_seldom)
        m_seldom->modificationLook = RacyFileTime();
}

const MediaBrowserFile::Positions& MediaBrowserFile::manualPositions() const
{
    static const Positions none;
    return m_seldom ? m_seldom->manualPositions : none;
}

const RareVector<int>& MediaBrowserFile::alternativeImages() const
{
    static const RareVector<int> none;
    return m_seldom ? m_seldom->alternativeImages : none;
}

void MediaBrowserFile::setAlternativeImages(const std::vector<int>& urlIDs)
{
    if (!urlIDs.empty() || m_seldom)
        seldom().alternativeImages = urlIDs;
}

void MediaBrowserFile::volume(String& name)
{
    std::lock_guard guard(volumeNameLock());
    name = foundVolumeName();
}

const String& MediaBrowserFile::volumeName()
{
    std::lock_guard guard(volumeNameLock());
    return foundVolumeName();
}

const String& MediaBrowserFile::foundVolumeName()
{
    SharedText& found = volumeNames()[this];
    m_volumeNameAsked = true;
    if (found.isEmpty()) {
        String name;
        File::extractVolumeName(url(), name);
        found = name;
    }
    return found.text();
}

MediaBrowserFile* MediaBrowserFile::duplicate() { return new MediaBrowserFile(*this); }

int MediaBrowserFile::urlID()
{
    int id = cachedURLID();
    if (id != -1)
        return id;
    id = MediaServer::server()->urlToIDOf(url(), false);
    setURLID(id);
    return id;
}

int MediaBrowserFile::urlIDSharingServerCopy()
{
    if (cachedURLID() != -1 || !m_path.isOwn())
        return urlID();
    int id = 0;
    const void* kept = MediaServer::server()->keptURL(m_path.ownUnits(), id);
    setURLID(id);
    shareServerURL(kept);
    return id;
}

void MediaBrowserFile::setMetadata(MBMetadata* record)
{
    if (m_metadata && record != m_metadata)
        s_recordRevision.fetch_add(1, std::memory_order_relaxed);
    replaceRetained(m_metadata, record);
}

void MediaBrowserFile::setMetadataSourceDescriptor(Dictionary* descriptor)
{
    if (descriptor || m_seldom)
        replaceRetained(seldom().metadataSourceDescriptor, descriptor);
}

Object* MediaBrowserFile::clone() const { return new MediaBrowserFile(*this); }

String MediaBrowserFile::asString() const { return url(); }

String MediaBrowserFile::typeAsString() const { return classTypeAsString(); }

ObjectTypeID MediaBrowserFile::typeAsID() const { return classTypeAsID(); }

String MediaBrowserFile::classTypeAsString() { return String("mediaURL"); }

} // namespace orvel
