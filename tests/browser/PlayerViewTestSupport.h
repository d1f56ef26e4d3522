#pragma once

#include "platform/TemporaryFolder.h"

#include "core/Preferences.h"
#include "browser/MediaPlayerView.h"
#include "media/Media.h"
#include "media/MediaPlayer.h"
#include "media/MediaPreview.h"
#include "media/MediaService.h"
#include "platform/linux/ApplicationNames.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>

namespace orvel::test {

// A player that does what it is told and remembers it; position and rate are plain values.
class FakePlayer : public MediaPlayer {
public:
    using MediaPlayer::MediaPlayer;

    void setTimeRate(double r) override { rate = r; }
    double timeRate() override { return rate; }
    void setTimePosition(double p) override { position = p; }
    double timePosition() override { return position; }
    void stepForward() override { ++forwardSteps; }
    void stepBackward() override { ++backwardSteps; }
    void setPlayFlags(int flags) override { playFlags = flags; }
    bool isReady() override { return ready; }
    double duration() override { return clipDuration; }
    // The frame a capture gives (retained for the caller), after `whileCapturing` ran.
    void* waitCaptureFrame(void*) override
    {
        if (whileCapturing)
            whileCapturing();
        if (frame)
            frame->retain();
        return frame;
    }

    std::function<void()> whileCapturing;
    Canvas* frame { nullptr };
    double rate { 0.0 };
    double position { 0.0 };
    int forwardSteps { 0 };
    int backwardSteps { 0 };
    bool ready { true };
    double clipDuration { 0.0 };
};

// A media the test owns: its preview says what kind it is, its players are FakePlayers, and
// its count is only counted (the test deletes it after the views let it go).
class FakeMedia : public Media {
public:
    FakeMedia(MediaType type, int level, double duration, const char* path, int width = 640, int height = 480)
        : m_level(level)
    {
        auto* record = new MediaPreview;
        record->mediaType = type;
        record->duration = duration;
        record->width = width;
        record->height = height;
        record->pictureWidth = width;
        record->pictureHeight = height;
        setPreview(record);
        loadState = MediaLoaded;
        url = path;
    }
    ~FakeMedia() override { releaseDeadPlayers(); }

    MediaPlayer* generatePlayer() override
    {
        auto* player = new FakePlayer(this);
        subscribeNewPlayer(player);
        lastPlayer = player;
        return player;
    }
    int getTimeControlLevel() override { return m_level; }
    Canvas* grabCanvas() override
    {
        if (picture)
            picture->retain();
        return picture;
    }
    // Counted only when the test owns the media; a server's media go back to the server.
    void retain() override
    {
        if (ownedByTest)
            ++count;
        else
            Media::retain();
    }
    void release() override
    {
        if (ownedByTest)
            --count;
        else
            Media::release();
    }

    bool ownedByTest { true };
    Canvas* picture { nullptr };

    FakePlayer* lastPlayer { nullptr };
    int count { 0 };

private:
    int m_level;
};

// Serves ".mov" paths as movies of ten seconds, ".jpg" as still images and ".swf" as media
// with play and pause only, all with fake players; deletes its media with itself.
class FakeMediaService : public MediaService {
public:
    FakeMediaService()
        : MediaService("FakeMediaService")
    {
    }
    ~FakeMediaService() override
    {
        for (Media* media : m_made)
            delete media;
    }
    Media* initMedia(String url, int) override
    {
        FakeMedia* media = nullptr;
        if (url.endsWith(".mov"))
            media = new FakeMedia(MediaTypeMovie, 2, 10.0, url.asCString().c_str());
        else if (url.endsWith(".jpg"))
            media = new FakeMedia(MediaTypeImage, 0, 0.0, url.asCString().c_str(), 4000, 3000);
        else if (url.endsWith(".swf"))
            media = new FakeMedia(MediaTypeUnknown, 1, 0.0, url.asCString().c_str());
        if (!media)
            return nullptr;
        media->ownedByTest = false;
        std::lock_guard guard(m_lock);
        m_made.insert(media);
        return media;
    }
    MediaType urlToType(String url) override
    {
        return url.endsWith(".mov") ? MediaTypeMovie : url.endsWith(".jpg") ? MediaTypeImage : MediaTypeUnknown;
    }
    void releaseMedia(Media* media) override
    {
        {
            std::lock_guard guard(m_lock);
            m_made.erase(media);
        }
        delete media;
    }

private:
    std::mutex m_lock;
    std::set<Media*> m_made;
};

// Preferences in a data folder of the test's own.
class PlayerPreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        Preferences::init();
    }
    void TearDown() override { Preferences::cleanup(); }

    TemporaryFolder home;
};

// A player view the test holds while it lives unlinked.
inline MediaPlayerView* makePlayerView(MediaPlayerViewSkin skin, Rectangle frame)
{
    auto* view = new MediaPlayerView(skin);
    view->retain();
    view->setFrame(frame);
    return view;
}

} // namespace orvel::test
