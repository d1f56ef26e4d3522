/*
 * Plays real files with the program's own players in a MediaPlayerView, then hands the running
 * player to a MediaPlayerFloatingView. The clips are made by external tools while the test runs,
 * and each case takes the same path: load the media, check the controls against its time control
 * level, play and seek if it has a time line, and move it to the panel. The handover rests on
 * reference counts: the references given by linkedMedia keep the media and player alive while the
 * first view lets go of them.
 */
#include "media/FolderSequenceTestSupport.h"

#include "core/Preferences.h"
#include "browser/MediaPlayerFloatingView.h"
#include "browser/MediaPlayerView.h"
#include "media/Eventually.h"
#include "media/Media.h"
#include "media/MediaPlayer.h"
#include "media/MediaServer.h"
#include "media/MediaView.h"
#include "media/formats/QTMovieService.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/Slider.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace orvel;

namespace {

// The player view and the floating player with the program's own players: a one-second movie
// with sound and a sound made by ffmpeg, an image sequence and a still made by ImageMagick.
class RealPlayersTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Lets SDL play sound on a machine without an audio device. It has to be set before a
        // player opens the audio output.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Preferences::init();
        s.start(new QTMovieService);
    }
    void TearDown() override
    {
        Preferences::cleanup();
    }

    std::string movieWithSound()
    {
        std::string path = s.f.file("clip.mov");
        // Both inputs are generated by ffmpeg, 25 frames of a test picture and one second of a
        // tone. EXPECT is used because ASSERT cannot return from a function that gives a value; if
        // the tool fails, the path is still returned and loading it fails in the test.
        EXPECT_TRUE(runTool({ "ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
            "testsrc=size=320x240:rate=25:duration=1", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
            "-shortest", "-pix_fmt", "yuv420p", path }));
        return path;
    }
    std::string sound()
    {
        std::string path = s.f.file("tone.wav");
        EXPECT_TRUE(runTool({ "ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1", path }));
        return path;
    }
    std::string sequence()
    {
        std::string folder = s.folder("frames");
        EXPECT_TRUE(FolderSequenceFixture::grayFrames(folder, 25));
        // One path stands for the whole folder of 25 frames, and the test expects it to open as a
        // movie.
        return FolderSequenceFixture::sequencePath(folder);
    }
    std::string still()
    {
        std::string path = s.f.file("still.jpg");
        EXPECT_TRUE(FolderSequenceFixture::image(path, "64x48"));
        return path;
    }

    FolderSequenceFixture s;
};

TEST_F(RealPlayersTest, EachKindPlaysInThePlayerViewAndMovesToTheFloatingPlayerLive)
{
    // Level 2 goes with a visible play button and time slider, level 0 with neither. The type is
    // the text expected as the panel's second info line.
    struct Case {
        std::string path;
        int level;
        const char* type;
    } cases[] = { { movieWithSound(), 2, "Movie" }, { sound(), 2, "Sound" }, { sequence(), 2, "Movie" },
        { still(), 0, "Image" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Media* media = s.f.server()->getMedia(String(c.path.c_str()), 0);
        ASSERT_NE(media, nullptr);
        // Loading goes on after getMedia returns, so the test waits for it to end in MediaLoaded
        // before a view gets the media.
        ASSERT_TRUE(FreeImageServerFixture::settles(media, MediaLoaded));

        auto* view = new MediaPlayerView(MediaPlayerViewSkinPane);
        view->retain();
        view->setFrame({ 0, 0, 640, 480 });
        view->setMedia(media, nullptr);
        // Kept to compare by address later: the panel must show this very player and not a new
        // one.
        MediaPlayer* player = view->mediaView->mediaPlayer();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(view->timeControlLevel, c.level);
        EXPECT_EQ(view->playButton->isVisible(), c.level == 2);
        EXPECT_EQ(view->timeSlider->isVisible(), c.level == 2);
        EXPECT_NE(view->infoCaption->caption().length(), 0);
        if (c.level == 2) {
            // Looping, as with the view's loop toggle: a clip of a second would otherwise end,
            // and stop, while a loaded machine runs the steps below.
            view->setPlayFlags(2);
            view->play();
            // A position past 0.05 shows that the clock really runs, not just that play was
            // accepted.
            EXPECT_TRUE(eventually([&] { return view->timePosition() > 0.05; }));
            view->setTimePosition(0.5, true, true);
            // The clip goes on playing between the seek and the reading, hence the tolerance of
            // 0.1.
            EXPECT_NEAR(view->timePosition(), 0.5, 0.1);
        }

        // The live player goes to the floating panel without stopping.
        auto* surface = new MediaView;
        surface->retain();
        surface->setFrame({ 0, 0, 1280, 720 });
        auto* panel = new MediaPlayerFloatingView(surface, MediaPlayerFloatingViewSkinFullScreen);
        panel->retain();
        panel->setFrame({ 0, 0, 420, 200 });
        Media* lent = nullptr;
        MediaPlayer* live = nullptr;
        // Gives a reference to both the media and the player, which are released below. The panel
        // takes them before the view is emptied, so the player has an owner throughout.
        view->linkedMedia(lent, live);
        panel->setMedia(lent, live);
        view->setMedia(nullptr, nullptr);
        lent->release();
        live->release();
        EXPECT_EQ(surface->mediaPlayer(), player);
        EXPECT_EQ(panel->timeControlLevel, c.level);
        // Still down after the move for the clips that were playing; the still image was not
        // started and shows it up.
        EXPECT_EQ(panel->playButton->isDown(), c.level == 2);
        EXPECT_EQ(panel->loopButton->isDown(), c.level == 2) << "the loop goes along with the player";
        // Stops here if there are fewer than two texts, since the next line reads the second.
        ASSERT_GE(panel->infoTexts().size(), 2u);
        EXPECT_EQ(panel->infoTexts()[1].asCString(), std::string(c.type));
        panel->stop();
        EXPECT_EQ(player->timeRate(), 0.0);

        // The panel lets go of the player while the surface that shows it still exists.
        panel->setMedia(nullptr, nullptr);
        panel->release();
        surface->release();
        view->release();
        media->release();
    }
}

} // namespace
