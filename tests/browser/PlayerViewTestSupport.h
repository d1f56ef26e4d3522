#pragma once

#include "platform/TemporaryFolder.h"

#include "app/Preferences.h"
#include "browser/MediaPlayerView.h"
#include "media/Media.h"
#include "media/MediaPlayer.h"
#include "media/MediaPreview.h"
#include "platform/linux/ApplicationNames.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

    double rate { 0.0 };
    double position { 0.0 };
    int forwardSteps { 0 };
    int backwardSteps { 0 };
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
