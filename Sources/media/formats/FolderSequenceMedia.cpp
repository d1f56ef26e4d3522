/*
 * Lists a folder's frames, builds the preview and sets up the frame cache during `load`, then
 * decodes single frames when the cache asks for them. `load` runs listFrames and ends in
 * loadSucceeded or loadFailed; periodicalProcess then drives the players, which take their frames
 * through the cache. The frame list is shared between threads, so each access holds m_framesLock,
 * while the cache pointer and the duration are atomics. The cache is made by the first successful
 * load, reused by reloads and deleted with the media.
 */
#include "media/formats/FolderSequenceMedia.h"

#include "core/NaturalSort.h"
#include "media/AppIntrospect.h"
#include "media/FreeImageService.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/MediaServiceThread.h"
#include "media/formats/FolderSequencePlayer.h"
#include "media/formats/FolderSequenceService.h"
#include "media/formats/ImageSequenceBuffer.h"
#include "platform/linux/File.h"
#include "platform/linux/SystemInfo.h"
#include "render/Canvas.h"

#include <algorithm>
#include <climits>

namespace orvel {

namespace {

constexpr int previewSide = 128;
constexpr int firstStepSide = 256;
// Larger frames are scaled in two steps.
constexpr int64_t oneStepPixels = 1024 * 1024;

const String& sequenceSuffix()
{
    static const String suffix("/(* IMAGE SEQUENCE)");
    return suffix;
}

String childPath(const String& folder, const String& name)
{
    String path = folder;
    path.appendPathComponent(name);
    return path;
}

// The text after the name's last ".", folded; empty without one.
String foldedExtension(const String& name)
{
    return FreeImageService::foldExtension(FreeImageService::extensionOf(name));
}

bool hasPixels(Canvas* canvas) { return canvas->width() > 0 && canvas->height() > 0; }

} // namespace

bool alphaNumericSort(const String& a, const String& b) { return a.isSmallerAlphaNumeric(b); }

FolderSequenceMedia::FolderSequenceMedia() = default;

FolderSequenceMedia::~FolderSequenceMedia()
{
    // The service clears this pointer before it deletes its remaining media, so forgetMedia is
    // called only for media destroyed earlier.
    if (auto* owner = static_cast<FolderSequenceService*>(service))
        owner->forgetMedia(this);
    // Deleted in the destructor's body, while the frame list and the lock that
    // imageSequenceBufferProvideImage uses still exist.
    delete m_cache.exchange(nullptr);
}

MediaPlayer* FolderSequenceMedia::generatePlayer()
{
    if (MediaPlayer* sleeping = grabSleepingPlayer())
        return sleeping;
    return joined(new FolderSequencePlayer(this));
}

MediaType FolderSequenceMedia::mediaType() { return MediaTypeMovie; }
int FolderSequenceMedia::getTimeControlLevel() { return 2; }
int FolderSequenceMedia::approximativeMemUsage() { return loadState == MediaLoaded ? 2 : 0; }
int FolderSequenceMedia::interactiveLevel() { return 0; }
// The players have no timer of their own: without the periodical calls their positions would stand
// still and no frame would be taken.
bool FolderSequenceMedia::requirePeriodicalProcess() { return true; }

int FolderSequenceMedia::frameCount()
{
    m_framesLock.lock();
    int count = int(m_frames.size());
    m_framesLock.unlock();
    return count;
}

std::vector<String> FolderSequenceMedia::frameNames()
{
    m_framesLock.lock();
    std::vector<String> names = m_frames;
    m_framesLock.unlock();
    return names;
}

String FolderSequenceMedia::folderOf(const String& sequencePath)
{
    String folder = sequencePath;
    // "/walk/(* IMAGE SEQUENCE)" becomes "/walk"; a path without the suffix comes back unchanged.
    folder.replace(sequenceSuffix(), String());
    return folder;
}

int FolderSequenceMedia::maximumFramesInMemory(int64_t physicalMemory, int width, int height)
{
    // Counts four bytes a pixel, in 64 bits because large sides would overflow an int. With 16 GiB
    // of memory, a 1920 by 1080 frame takes 8294400 bytes and the fifth is 3435973836 bytes, so
    // 414 frames fit.
    int64_t frameBytes = int64_t(width) * int64_t(height) * 4;
    // A frame without pixels would make the division below divide by zero.
    if (frameBytes <= 0)
        return 1;
    int64_t share = int64_t(double(physicalMemory) * 0.2);
    // Clamped before it is narrowed: tiny frames could give a count beyond int, and a frame larger
    // than the share would give 0.
    return int(std::clamp<int64_t>(share / frameBytes, 1, INT_MAX));
}

int FolderSequenceMedia::workerIndex() const
{
    MediaServiceThread* owner = worker.load();
    return owner ? owner->index : 0;
}

int FolderSequenceMedia::load(bool, bool)
{
    // A preview alone is not enough to skip the work, because the players need the cache, which
    // only a full load makes.
    if (hasPreview() && !reloadRequested && m_cache.load()) {
        loadState = MediaLoaded;
        return 0;
    }
    String action = FolderSequenceService::journalAction(workerIndex());
    // Keep returns out of the stretch up to finishAction: an action left open would look like a
    // load that never finished.
    AppIntrospect::beginAction(action, url);
    // Read once, so that the same answer decides about closing the players here and reopening them
    // in loadSucceeded.
    bool reloading = reloadRequested;
    if (reloading) {
        // A closed player takes no frames in `process`, which keeps it away from the list while
        // that is replaced. loadFailed does not reopen the players.
        forEachPlayer([](MediaPlayer* player) { player->close(); });
        if (ImageSequenceBuffer* cache = m_cache.load())
            cache->setNFrames(0);
    }
    if (Canvas* first = listFrames())
        loadSucceeded(first, reloading);
    else
        loadFailed();
    AppIntrospect::finishAction(action);
    return 0;
}

Canvas* FolderSequenceMedia::listFrames()
{
    // Given "notes.txt", "b10.jpg", "b2.jpg" and "c.png", where the text file does not decode, the
    // sorted names give b2.jpg as the first frame and "jpg" as the reference, so the list becomes
    // b2.jpg, b10.jpg. A folder that cannot be read leaves the list empty and the result null,
    // which `load` treats as a failure.
    String folder = folderOf(url);
    std::vector<String> names;
    std::vector<String> frames;
    Canvas* first = nullptr;
    if (File::folderItems(folder, names)) {
        // The order of alphaNumericSort, through keys made once per name.
        sortNaturally(names, [](const String& name) -> const String& { return name; });
        String reference;
        for (const String& name : names) {
            if (name.beginsWith(String(".")))
                continue;
            String path = childPath(folder, name);
            if (File::isFolder(path))
                continue;
            if (first) {
                // Later files are matched by extension alone and not decoded here. One that turns
                // out to be damaged therefore keeps its place and its share of the playing time.
                if (foldedExtension(name) == reference)
                    frames.push_back(name);
                continue;
            }
            // Files before the first one that decodes are no frames: they would only ever
            // show nothing. A frame without pixels counts as one that does not decode.
            Canvas* decoded = MediaServer::server()->createCanvasFromURL(path);
            if (decoded && !hasPixels(decoded)) {
                decoded->release();
                decoded = nullptr;
            }
            if (!decoded)
                continue;
            first = decoded;
            reference = foldedExtension(name);
            frames.push_back(name);
        }
    }
    m_framesLock.lock();
    // The list is built without the lock, so readers wait only for the swap; the old names are
    // destroyed after the unlock.
    m_frames.swap(frames);
    m_framesLock.unlock();
    return first;
}

void FolderSequenceMedia::loadSucceeded(Canvas* first, bool reloading)
{
    ImageSequenceBuffer* cache = m_cache.load();
    if (!cache) {
        cache = new ImageSequenceBuffer(this);
        m_cache = cache;
    }
    int count = frameCount();
    cache->setMaximumInMemory(maximumFramesInMemory(physicalMemorySize(), first->width(), first->height()));
    cache->setNFrames(count);
    // The load decoded it already: the first frame shown needs no second decode.
    cache->setFrame(first, 0);
    // Has to come before addPreview, which compares and records it. 50 frames give 2 seconds.
    m_duration = count / frameRate;
    addPreview(first);
    // Must follow addPreview, which sets MediaPreviewOnlyLoaded, and the filling of the cache,
    // since `process` starts taking frames once it sees this state.
    loadState = MediaLoaded;
    first->release();
    if (reloading)
        forEachPlayer([](MediaPlayer* player) { player->reopen(); });
    reloadRequested = false;
}

void FolderSequenceMedia::loadFailed()
{
    if (ImageSequenceBuffer* cache = m_cache.load())
        cache->setNFrames(0);
    m_framesLock.lock();
    m_frames.clear();
    m_framesLock.unlock();
    m_duration = 0.0;
    reloadRequested = false;
    setErrorPreview();
    loadState = MediaLoadFailed;
}

void FolderSequenceMedia::addPreview(Canvas* first)
{
    int32_t width = first->width();
    int32_t height = first->height();
    if (MediaPreview* current = grabPreview()) {
        // A stored preview of a folder that has since gained or lost frames would make the
        // players run at the wrong speed: its duration has to match too.
        bool same = current->width == width && current->height == height && current->duration == m_duration.load();
        current->release();
        if (!same)
            setPreview(nullptr);
    }
    MediaPreviewCache* previewCache = MediaServer::server()->previewCache();
    // Reached with a preview only if it matched above, so there is nothing to make; without a
    // preview cache none is made either.
    if (!previewCache || hasPreview()) {
        loadState = MediaPreviewOnlyLoaded;
        return;
    }

    // Both sides have to be below 128 for a frame to keep its size: 100 by 50 does, 100 by 200
    // gets the 128 by 128 box.
    bool small = width < previewSide && height < previewSide;
    int32_t boxWidth = small ? width : previewSide;
    int32_t boxHeight = small ? height : previewSide;
    auto* scaled = new Canvas;
    // A frame of exactly 1024 by 1024 still takes one step; 4000 by 3000 has 12000000 pixels and
    // goes through the 256 box first.
    if (int64_t(width) * int64_t(height) <= oneStepPixels) {
        scaled->produceAntialiasedPropScaled(first, boxWidth, boxHeight);
    } else {
        auto* firstStep = new Canvas;
        firstStep->produceAntialiasedPropScaled(first, firstStepSide, firstStepSide);
        scaled->produceAntialiasedPropScaled(firstStep, boxWidth, boxHeight);
        deleteObject(firstStep);
    }
    auto* picture = new Canvas;
    picture->setSize(previewSide, previewSide);
    picture->clear(Color {});
    // One and Zero copy the source pixels, alpha included, instead of blending them with the
    // cleared square. The picture sits in the corner at 0, 0, and pictureWidth and pictureHeight
    // below tell how much of the square it fills.
    picture->drawFull(scaled, 0, 0, BlendFunc::One, BlendFunc::Zero, allChannelsMask);

    auto* preview = new MediaPreview;
    // This function's own reference, which keeps the preview alive through the calls below until
    // the release at the end.
    preview->retain();
    preview->setCanvas(picture);
    preview->mediaType = MediaTypeMovie;
    preview->width = width;
    preview->height = height;
    preview->pictureWidth = scaled->width();
    preview->pictureHeight = scaled->height();
    preview->videoCodec = String("Sequence");
    preview->fps = frameRate;
    preview->duration = m_duration.load();
    deleteObject(scaled);

    previewCache->addPreview(url, preview, nullptr, nullptr);
    setPreview(preview);
    preview->release();
    loadState = MediaPreviewOnlyLoaded;
}

void FolderSequenceMedia::periodicalProcess()
{
    // Processed outside the players' lock; the busy count keeps each one alive meanwhile.
    std::vector<FolderSequencePlayer*> players;
    forEachPlayer([&](MediaPlayer* player) {
        player->beginUse();
        players.push_back(static_cast<FolderSequencePlayer*>(player));
    });
    for (FolderSequencePlayer* player : players) {
        player->process();
        player->endUse();
    }
}

Canvas* FolderSequenceMedia::imageSequenceBufferProvideImage(ImageSequenceBuffer*, int index)
{
    m_framesLock.lock();
    String name;
    // The name is copied so that decoding runs without the lock. Indexes outside the list are
    // clamped: with 50 frames, index 50 gives the last one, number 49.
    if (!m_frames.empty())
        name = m_frames[size_t(std::clamp(index, 0, int(m_frames.size()) - 1))];
    m_framesLock.unlock();
    if (name.isEmpty())
        return nullptr;
    Canvas* canvas = MediaServer::server()->createCanvasFromURL(childPath(folderOf(url), name));
    // The same rule as in listFrames: a canvas without pixels counts as not decoded.
    if (canvas && !hasPixels(canvas)) {
        canvas->release();
        return nullptr;
    }
    return canvas;
}

} // namespace orvel
