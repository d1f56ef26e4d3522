/*
 * Tests how the service recognises, loads, previews and plays movies and sounds, using files made
 * by ffmpeg inside a temporary folder. Most tests stand in for the service's worker: they call
 * load on a media and process on its player themselves, and a hand-driven clock makes playback
 * times exact. A request to a player, such as a new position or a capture, takes effect on the
 * picture in the process call that follows. One later test leaves loading and playing to the real
 * worker and polls for the results. The fixture records the media it makes and releases them
 * before the server goes down.
 */
#include "FreeImageTestSupport.h"
#include "MediaLoadTestSupport.h"
#include "MediaTestSupport.h"

#include "core/FileSystemPath.h"
#include "core/Preferences.h"
#include "media/AppIntrospect.h"
#include "media/MediaPreview.h"
#include "media/formats/QTMovieMedia.h"
#include "media/formats/QTMoviePlayer.h"
#include "media/formats/QTMovieService.h"
#include "platform/linux/MovieFile.h"
#include "render/Canvas.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <future>
#include <cstdlib>
#include <cstdio>
#include <chrono>

using namespace orvel;

namespace {

// The time the players see, in seconds. It moves when a test adds to it, so positions can be
// checked without sleeping and do not depend on the machine's speed.
double fakeNow = 0.0;
double fakeClock() { return fakeNow; }

class QTMovieTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        // SDL's dummy driver lets sound play on a machine without a sound device. It has to be set
        // before the first player opens its audio.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setApplicationNames("Quillframe", "Tessaly");
        Preferences::init();
        // The manager lives as long as the process and TearDown does not close it, so later tests
        // must find it initialised and skip this step.
        if (!XMPManager::isInitialized())
            XMPManager::init();
        service = new QTMovieService;
        server = std::make_unique<MediaServerFixture>(std::vector<MediaService*> { service });
        // The cache lies in this test's own folder, so a preview found there was made by this test
        // and not left by an earlier one.
        MediaServer::server()->initPreviewCache(String((home / "previews").c_str()), String("PreviewDatabase.tyc"));
        // Each test begins at the same time, whatever the one before added. Since the checks use
        // differences, the value itself does not matter.
        fakeNow = 100.0;
        QTMoviePlayer::setClock(&fakeClock);
    }

    void TearDown() override
    {
        // Takes the test's clock out again, since it was set for the class and not for one player.
        QTMoviePlayer::setClock(nullptr);
        for (QTMovieMedia* media : made) {
            // Players already given up are cleared first, then the media they belong to, and the
            // server goes after the loop, because the media are released through its service.
            media->releaseDeadPlayers();
            service->releaseMedia(media);
        }
        server.reset();
        Preferences::cleanup();
    }

    // A movie of ffmpeg's test pattern: `seconds` long at 25 frames a second.
    std::string movie(const std::string& name, const std::string& size, int seconds, bool withSound = false)
    {
        std::string path = home / name;
        std::vector<std::string> command { "ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
            "testsrc=size=" + size + ":rate=25:duration=" + std::to_string(seconds) };
        if (withSound)
            command.insert(command.end(),
                { "-f", "lavfi", "-i", "sine=frequency=440:duration=" + std::to_string(seconds), "-shortest" });
        // At most 25 frames lie between key frames, one second at this rate, so a seek to a time
        // such as 2.5 has to decode forward from an earlier key frame. These options come after
        // the inputs because they describe the output.
        command.insert(command.end(), { "-pix_fmt", "yuv420p", "-g", "25", path });
        // A failure is recorded but the path is still returned; the caller then fails on a file
        // that does not load.
        EXPECT_TRUE(runTool(command));
        return path;
    }
    // The extension in `name` decides the container and the codec, so one helper makes WAV, FLAC
    // and AIFF files.
    std::string sound(const std::string& name, int seconds)
    {
        std::string path = home / name;
        EXPECT_TRUE(runTool({ "ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
            "sine=frequency=440:duration=" + std::to_string(seconds), path }));
        return path;
    }
    // Makes the media without loading it, so the file need not exist. The media is noted in `made`
    // and released by TearDown; tests must not release it themselves. The name is converted from
    // the file system's bytes, which lets names that are not UTF-8 through.
    QTMovieMedia* mediaFor(const std::string& path)
    {
        auto* media = static_cast<QTMovieMedia*>(service->initMedia(decodeFileSystemName(path), 0));
        EXPECT_NE(media, nullptr) << path;
        if (media)
            made.push_back(media);
        return media;
    }
    // A new player has to be subscribed to its media before use. The test gives it back with
    // release() before TearDown releases the media.
    QTMoviePlayer* playerFor(QTMovieMedia* media)
    {
        auto* player = static_cast<QTMoviePlayer*>(media->generatePlayer());
        media->subscribeNewPlayer(player);
        return player;
    }
    static void release(QTMovieMedia* media, QTMoviePlayer* player) { media->releasePlayer(player); }

    TemporaryFolder home;
    QTMovieService* service { nullptr };
    std::unique_ptr<MediaServerFixture> server;
    // Kept in the order of creation; the test of damaged files relies on this when it takes the
    // first entry.
    std::vector<QTMovieMedia*> made;
};

// The kind of a file is decided by its extension alone here; none of these paths has to exist.
TEST_F(QTMovieTest, TheExtensionTableFoldsCaseAndKeepsTheFixedKinds)
{
    struct Case {
        const char* path;
        MediaType type;
    };
    const Case cases[] = {
        { "/m/Clip.MOV", MediaTypeMovie },
        { "/m/Song.Mp3", MediaTypeSound },
        { "/m/a.m4a", MediaTypeSound },
        { "/m/a.vob", MediaTypeMovie },
        { "/m/a.mp4", MediaTypeMovie },
        { "/m/notes.txt", MediaTypeUnknown },
        { "/m/picture.jpg", MediaTypeUnknown },
        { "/m/folder.d/file", MediaTypeUnknown },
        { "/m/ends.", MediaTypeUnknown },
    };
    for (const Case& c : cases)
        EXPECT_EQ(service->urlToType(String(c.path)), c.type) << c.path;
    EXPECT_TRUE(service->supportExt(String("WAV")));
    EXPECT_FALSE(service->supportExt(String("")));

    // With this preference on, an empty extension counts as a movie, both for a name ending in a
    // dot and for the empty string itself.
    Preferences::setIntegerValue("QTImportFileWithoutExtension", 1);
    EXPECT_EQ(service->urlToType(String("/m/ends.")), MediaTypeMovie);
    EXPECT_TRUE(service->supportExt(String("")));
    // Turned off again before the table is tested, so the checks below run under the same setting
    // as the first ones.
    Preferences::setIntegerValue("QTImportFileWithoutExtension", 0);

    size_t before = service->importTable().size();
    // The argument's case does not matter, and an extension the table lacks changes nothing: of
    // the two calls just one removes an entry, hence before - 1.
    service->disableExt(String("MOV"));
    service->disableExt(String("absent"));
    EXPECT_EQ(service->importTable().size(), before - 1);
    EXPECT_EQ(service->urlToType(String("/m/Clip.mov")), MediaTypeUnknown);
    // Disabling works on allocation as well: the service gives no media for a type it no longer
    // claims.
    EXPECT_EQ(service->allocMediaForURL(String("/m/Clip.mov")), nullptr);
}

// Loads movies of different sizes and checks the facts and pictures kept in their previews.
TEST_F(QTMovieTest, AMovieGivesItsPosterSizeDurationAndFrameRate)
{
    struct Case {
        const char* name;
        const char* size;
        int width, height, pictureWidth, pictureHeight;
        bool highRes;
    };
    // The preview picture is fitted into 128 pixels: 640 x 360 is scaled by 0.2 to 128 x 72, while
    // 100 x 60 already fits and is not enlarged. The wide movie is also the one that gets a high
    // resolution picture.
    const Case cases[] = {
        { "small.mov", "100x60", 100, 60, 100, 60, false },
        { "wide.mp4", "640x360", 640, 360, 128, 72, true },
        // A name that is not UTF-8 opens the file it came from.
        { "caf\xe9.mov", "100x60", 100, 60, 100, 60, false },
    };
    for (const Case& c : cases) {
        QTMovieMedia* media = mediaFor(movie(c.name, c.size, 2));
        ASSERT_TRUE(media);
        // The return value is 0 for files that fail as well, as the test of damaged files shows.
        // Whether loading worked is told by loadState.
        EXPECT_EQ(media->load(false, false), 0);
        EXPECT_EQ(media->loadState.load(), MediaLoaded) << media->loadError().asCString();
        MediaPreview* preview = media->grabPreview();
        ASSERT_TRUE(preview) << c.name;
        EXPECT_EQ(preview->mediaType, MediaTypeMovie);
        EXPECT_EQ(preview->width, c.width);
        EXPECT_EQ(preview->height, c.height);
        EXPECT_EQ(preview->pictureWidth, c.pictureWidth);
        EXPECT_EQ(preview->pictureHeight, c.pictureHeight);
        EXPECT_NEAR(preview->duration, 2.0, 0.05);
        EXPECT_NEAR(preview->fps, 25.0, 0.01);
        EXPECT_EQ(preview->videoCodec, String("H.264")) << "the codec's shown name, not FFmpeg's decoder";
        EXPECT_EQ(preview->flags & 4, 4);
        ASSERT_TRUE(preview->canvas);
        // The canvas is 128 wide even for the picture of 100 pixels, so the part that holds the
        // picture has to be taken from pictureWidth and pictureHeight.
        EXPECT_EQ(preview->canvas->width(), 128);
        // Looked up under the same decoded name the media was made with. A picture that is found
        // comes with a reference, released below.
        Canvas* highRes = MediaServer::server()->previewCache()->findHighResThumbail(decodeFileSystemName(home / c.name));
        EXPECT_EQ(highRes != nullptr, c.highRes) << c.name;
        if (highRes)
            highRes->release();
        // grabPreview hands out a reference that the caller gives back.
        preview->release();
    }
}

TEST_F(QTMovieTest, ATurnedMovieIsShownUpright)
{
    // Red on the left, blue on the right, turned a quarter counter-clockwise by its container.
    std::string flat = home / "flat.mp4";
    std::string turned = home / "turned.mp4";
    // Two plain halves show the direction of the turn, which the size alone could not: a turn the
    // wrong way would also give 60 x 80.
    ASSERT_TRUE(runTool({ "ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
        "color=c=red:size=80x60:rate=25:duration=1,drawbox=x=40:y=0:w=40:h=60:c=blue:t=fill", "-c:v", "libx264",
        "-pix_fmt", "yuv420p", flat }));
    // Copying the streams leaves the stored pixels as they are, so the turn exists in the
    // container's metadata alone.
    ASSERT_TRUE(runTool({ "ffmpeg", "-loglevel", "error", "-y", "-i", flat, "-c", "copy", "-metadata:s:v:0",
        "rotate=90", turned }));
    MovieFile file;
    ASSERT_TRUE(file.open(turned));
    // 270 degrees clockwise is the same as a quarter turn counter-clockwise. The size below is
    // reported after the turn, so readers need not swap it themselves.
    EXPECT_EQ(file.displayRotation(), 270);
    EXPECT_EQ(file.info().width, 60);
    EXPECT_EQ(file.info().height, 80);
    MovieFrame frame;
    ASSERT_TRUE(file.frameAt(0.0, frame));
    ASSERT_EQ(frame.width, 60);
    ASSERT_EQ(frame.height, 80);
    // Pixels are stored row by row, 60 to a row, with blue in the low byte. The point (30, 5) is
    // entry 5 * 60 + 30 = 330.
    auto blueOf = [&](int x, int y) { return int(frame.pixels[size_t(y) * 60 + size_t(x)] & 255); };
    EXPECT_GT(blueOf(30, 5), 200) << "the right half comes on top";
    // The lower end comes from the red left half, so it has hardly any blue.
    EXPECT_LT(blueOf(30, 75), 50);

    // The same file again through the media, to show that the preview uses the turned size as
    // well.
    QTMovieMedia* media = mediaFor(turned);
    ASSERT_TRUE(media);
    media->load(false, false);
    MediaPreview* preview = media->grabPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->width, 60);
    EXPECT_EQ(preview->height, 80);
    preview->release();
}

TEST_F(QTMovieTest, ASoundGivesItsDurationAndCodecWithoutPicture)
{
    QTMovieMedia* media = mediaFor(sound("tone.wav", 3));
    ASSERT_TRUE(media);
    // Checked before loading: the type comes from the .wav extension at this point.
    EXPECT_EQ(media->mediaType(), MediaTypeSound);
    media->load(false, false);
    MediaPreview* preview = media->grabPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->mediaType, MediaTypeSound);
    EXPECT_NEAR(preview->duration, 3.0, 0.05);
    EXPECT_EQ(preview->width, 0);
    EXPECT_EQ(preview->soundCodec, String("16-bit Little Endian"));
    preview->release();

    // It plays through the sound device and draws nothing.
    QTMoviePlayer* player = playerFor(media);
    // The first pass opens the file; one call is enough for the player to become ready.
    player->process();
    ASSERT_TRUE(player->isReady());
    EXPECT_FALSE(player->hasFailed());
    player->setTimeRate(1.0);
    // Runs once at the unchanged time so that playing starts there. The position after the next
    // pass is then exactly the 0.25 s added to the clock.
    player->process();
    fakeNow += 0.25;
    player->process();
    EXPECT_NEAR(player->timePosition(), 0.25, 1e-9);
    DrawnCanvases drawn;
    player->render(&drawn, Color(), Color());
    EXPECT_TRUE(drawn.drawn.empty());
    release(media, player);

    // A .mov that holds only sound turns into a sound.
    std::string path = home / "voice.mov";
    ASSERT_TRUE(runTool({ "ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1", path }));
    QTMovieMedia* voice = mediaFor(path);
    // The extension says movie, but loading finds no picture stream and changes the type, so code
    // must not rely on the type it read before loading.
    voice->load(false, false);
    EXPECT_EQ(voice->mediaType(), MediaTypeSound);
}

// Feeds the loader files that are wrong in different ways. Failing has to show as a state with a
// message, not as a crash, and a player made for such a media has to remain usable.
TEST_F(QTMovieTest, DamagedTruncatedAndMissingFilesFailWithAnError)
{
    std::string whole = movie("whole.mov", "320x240", 2);
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    struct Case {
        const char* name;
        std::string content;
    };
    std::string garbage(4096, '\x5a');
    // Noise, a header cut after 64 bytes, a file that breaks off halfway, and one with no bytes at
    // all.
    const Case cases[] = {
        { "garbage.mov", garbage },
        { "head.mov", bytes.substr(0, 64) },
        { "half.mov", bytes.substr(0, bytes.size() / 2) },
        { "empty.mp4", std::string() },
    };
    for (const Case& c : cases) {
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before the media opens the file.
        std::ofstream(home / c.name, std::ios::binary) << c.content;
        QTMovieMedia* media = mediaFor(home / c.name);
        EXPECT_EQ(media->load(false, false), 0);
        // A file cut in half may still give its first frames; anything else fails cleanly.
        if (media->loadState.load() != MediaLoaded) {
            EXPECT_EQ(media->loadState.load(), MediaLoadFailed) << c.name;
            EXPECT_FALSE(media->loadError().isEmpty()) << c.name;
        }
    }
    // A text that makes FFmpeg read other files or addresses is no movie, even when what it
    // names is one.
    for (const auto& [name, text] : { std::pair { "joined.mov", "ffconcat version 1.0\nfile 'whole.mov'\n" },
             std::pair { "list.mov", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nwhole.mov\n#EXT-X-ENDLIST\n" } }) {
        // The named whole.mov lies in the same folder and is a good movie, so a reader that
        // followed the text would succeed. The expected failure therefore shows that the text was
        // not followed.
        std::ofstream(home / name) << text;
        QTMovieMedia* media = mediaFor(home / name);
        media->load(false, false);
        EXPECT_EQ(media->loadState.load(), MediaLoadFailed) << name;
    }
    // A media can be made for a file that does not exist; the absence is noticed by load.
    QTMovieMedia* missing = mediaFor(home / "gone.mov");
    missing->load(false, false);
    EXPECT_EQ(missing->loadState.load(), MediaLoadFailed);

    // The first media made in this test is the one for garbage.mov, because creating whole.mov
    // does not make a media.
    QTMovieMedia* damaged = made.front();
    QTMoviePlayer* player = playerFor(damaged);
    player->process();
    // Ready means that the attempt to open is over, not that it worked. Callers waiting for a
    // player have to look at hasFailed as well.
    EXPECT_TRUE(player->isReady());
    EXPECT_TRUE(player->hasFailed());
    player->setTimePosition(1.0);
    player->setTimeRate(1.0);
    player->process();
    // A capture asked of a failed player must be answered with null, so that the waiting caller is
    // let go.
    void* request = player->startCaptureFrame();
    player->process();
    EXPECT_EQ(player->waitCaptureFrame(request), nullptr);
    release(damaged, player);
}

// Checks that waitCaptureFrame returns even when no frame will come, for a player that failed and
// for one that is not processed at all.
TEST_F(QTMovieTest, FrameCapturesAreAnsweredWithinTheLimit)
{
    // A failed player answers at once; one whose worker never comes gives up at the limit.
    std::ofstream(home / "garbage.mov", std::ios::binary) << std::string(4096, '\x5a');
    QTMovieMedia* damaged = mediaFor(home / "garbage.mov");
    QTMoviePlayer* failed = playerFor(damaged);
    failed->process();
    ASSERT_TRUE(failed->hasFailed());
    QTMovieMedia* unvisited = mediaFor(movie("unvisited.mov", "64x48", 1));
    // This player gets no process call, so its request stays open until the time limit ends the
    // wait.
    QTMoviePlayer* idle = playerFor(unvisited);
    // Shortens the limit, which is shared by the players, to 0.2 s and keeps the old value for
    // putting back at the end.
    double limit = QTMoviePlayer::captureTimeLimit.exchange(0.2);
    for (QTMoviePlayer* player : { failed, idle }) {
        // The wait runs on a thread of its own so that this one can notice if it does not end.
        auto answer = std::async(std::launch::async, [player] { return player->waitCaptureFrame(player->startCaptureFrame()); });
        if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            std::fprintf(stderr, "a frame capture still waits after 30 s\n");
            // Leaves the process at once. The future of std::async waits for its task when
            // destroyed, so returning or failing an assertion here would hang on the very wait
            // being tested.
            std::_Exit(1);
        }
        EXPECT_EQ(answer.get(), nullptr) << (player == failed ? "failed" : "idle");
    }
    QTMoviePlayer::captureTimeLimit = limit;
    release(damaged, failed);
    release(unvisited, idle);
}

// Takes one player through seeking, stepping, playing, the three ways of meeting the end, drawing,
// capturing and sleeping. The parts build on each other, since position, rate and flags carry
// over.
TEST_F(QTMovieTest, ThePlayerSeeksStepsAndPlaysByItsClock)
{
    QTMovieMedia* media = mediaFor(movie("play.mov", "160x120", 4, true));
    media->load(false, false);
    QTMoviePlayer* player = playerFor(media);
    player->process();
    ASSERT_TRUE(player->isReady());
    ASSERT_FALSE(player->hasFailed());
    EXPECT_NEAR(player->duration(), 4.0, 0.05);
    EXPECT_EQ(player->width(), 160);

    player->setTimePosition(2.5);
    // The position answers at once, before a process call; the frame shown follows after one.
    EXPECT_DOUBLE_EQ(player->timePosition(), 2.5);
    player->process();
    // Frames start every 0.04 s: 2.5 falls inside the one of 2.48, the first at or after it is 2.52.
    EXPECT_NEAR(player->frameTime(), 2.52, 0.001);

    // One frame on from 2.52 is 2.56.
    player->stepForward();
    player->process();
    EXPECT_NEAR(player->frameTime(), 2.56, 0.001);
    // Two steps before a single process call must both count: 2.56 less 0.08 is 2.48. The position
    // moves along with the frame.
    player->stepBackward();
    player->stepBackward();
    player->process();
    EXPECT_NEAR(player->frameTime(), 2.48, 0.001);
    EXPECT_NEAR(player->timePosition(), 2.48, 0.001);

    player->setTimePosition(1.0);
    player->setTimeRate(1.0);
    player->process();
    fakeNow += 0.5;
    player->process();
    EXPECT_NEAR(player->timePosition(), 1.5, 1e-9);
    // 1.5 lies midway between the frames at 1.48 and 1.52. Each is 0.02 away, so the tolerance of
    // 0.021 accepts either and no other.
    EXPECT_NEAR(player->frameTime(), 1.5, 0.021);

    // Past the end a plain movie stops there; a looping one comes round.
    fakeNow += 10.0;
    // The clock would put the position at 11.5, far past the end. It is held at 4.0 and the rate
    // falls to 0, so playing again needs a new rate.
    player->process();
    EXPECT_NEAR(player->timePosition(), 4.0, 0.05);
    EXPECT_EQ(player->timeRate(), 0.0);

    player->setPlayFlags(QTMoviePlayer::loopFlag);
    player->setTimePosition(3.5);
    player->setTimeRate(1.0);
    player->process();
    fakeNow += 1.0;
    // 3.5 plus 1.0 gives 4.5, which is 0.5 past the end of the 4 s movie and wraps to 0.5.
    player->process();
    EXPECT_NEAR(player->timePosition(), 0.5, 0.05);

    // Back and forth: the end turns the movie round.
    player->setPlayFlags(QTMoviePlayer::bounceFlag);
    player->setTimePosition(3.5);
    player->setTimeRate(1.0);
    player->process();
    fakeNow += 1.0;
    // The same overshoot is reflected here: 0.5 past the end becomes 4.0 - 0.5 = 3.5, and the rate
    // turns to -1 so the movie runs backwards.
    player->process();
    EXPECT_NEAR(player->timePosition(), 3.5, 0.05);
    EXPECT_EQ(player->timeRate(), -1.0);

    DrawnCanvases drawn;
    player->render(&drawn, Color(), Color());
    ASSERT_EQ(drawn.drawn.size(), 1u);
    EXPECT_EQ(drawn.drawn[0].width, 160.0f);

    // The order matters on a single thread: the request is placed, process answers it, and the
    // wait then collects the answer. Without the pass in between the wait would end at its limit
    // with null.
    void* request = player->startCaptureFrame();
    player->process();
    auto* captured = static_cast<Canvas*>(player->waitCaptureFrame(request));
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->width(), 160);
    EXPECT_EQ(captured->height(), 120);
    // The captured canvas belongs to the caller, who has to release it.
    captured->release();

    // A sleeping player ignores a rate.
    player->sleep();
    player->setTimeRate(1.0);
    player->process();
    // The position is read after the pass that saw the new rate, so the check below shows that a
    // second on the clock moves nothing while asleep.
    double parked = player->timePosition();
    fakeNow += 1.0;
    player->process();
    EXPECT_DOUBLE_EQ(player->timePosition(), parked);
    player->unsleep();
    release(media, player);
}

} // namespace

namespace {

// Here the test calls neither load nor process; both must come from the worker that the server
// runs for the service.
TEST_F(QTMovieTest, TheServiceWorkerLoadsTheMovieAndDrivesItsPlayer)
{
    std::string path = movie("worker.mov", "64x48", 2);
    // This media comes from the server and is not in `made`, so the test itself gives it back to
    // the server at the end.
    Media* media = MediaServer::server()->getMedia(String(path.c_str()), 0);
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(eventually([&] { return media->loadState == MediaLoaded; }));
    // The worker closes its journal action once the players it reopens are back, after the state.
    String info;
    EXPECT_TRUE(eventually([&] { return AppIntrospect::actionDidFinish(QTMovieService::journalAction(0), info); }));

    auto* player = static_cast<QTMoviePlayer*>(media->generatePlayer());
    media->subscribeNewPlayer(player);
    EXPECT_TRUE(eventually([&] { return player->isReady(); }));
    // 1.0 s is exactly the start of frame 25, so the frame shown can be compared with a narrow
    // tolerance. The clock stands still, so the worker reaches it by seeking and not by playing.
    player->setTimePosition(1.0);
    EXPECT_TRUE(eventually([&] { return std::fabs(player->frameTime() - 1.0) < 0.001; }));
    // The player goes first, while the media it belongs to is still held.
    media->releasePlayer(player);
    MediaServer::server()->releaseMedia(media);
}

} // namespace

// What an import asks of every movie and sound from the container's header alone: one that
// FFmpeg does not open as a container the service claims, or whose frames no decoder takes,
// is refused with why; whole files of each kind are taken.
TEST_F(QTMovieTest, AnImportRefusesAMovieItsHeaderAlreadyShowsCannotPlay)
{
    std::string whole = movie("whole.mov", "320x240", 1);
    std::string mp4 = movie("walk.mp4", "160x120", 1, true);
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ifstream mp4In(mp4, std::ios::binary);
    std::string framed((std::istreambuf_iterator<char>(mp4In)), {});
    // The picture sample entry's width and height, 24 bytes past its codec's name.
    size_t entry = framed.find("avc1", framed.find("stsd"));
    ASSERT_NE(entry, std::string::npos);
    // Skips the 4 letters of the name and 24 bytes more, then writes two big-endian 16-bit
    // numbers: 0xEA60 is 60000. Replacing four bytes by four keeps the offsets stored in the file
    // valid.
    framed.replace(entry + 4 + 24, 4, "\xEA\x60\xEA\x60", 4);
    // PCM of no channels.
    std::string silent = std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\0\0\x44\xAC\0\0\x10\xB1\x02\0\x04\0\x10\0data\0\0\0\0", 44);
    // One message covers files that do not open as a kind the service claims; the declared frame
    // size has a message of its own that quotes the numbers.
    const std::string unreadable = "damaged, or not a movie or sound of its kind";
    struct Case {
        const char* name;
        std::string content;
        std::string reason;
    } cases[] = {
        { "garbage.mov", std::string(4096, '\x5a'), unreadable },
        { "head.mov", bytes.substr(0, 64), unreadable },
        { "joined.mov", "ffconcat version 1.0\nfile 'whole.mov'\n", unreadable },
        { "list.mov", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nwhole.mov\n#EXT-X-ENDLIST\n", unreadable },
        { "silent.wav", silent, unreadable },
        { "frames.mp4", framed, "damaged: its header declares frames of 60000 x 60000 pixels, which no decoder takes" },
    };
    for (const Case& c : cases) {
        std::ofstream(home / c.name, std::ios::binary) << c.content;
        // The text is compared in full, so rewording a message in the service means changing it
        // here too.
        EXPECT_EQ(service->contentProblem(String((home / c.name).c_str())).asCString(), c.reason) << c.name;
    }
    // The list is built before the loop starts, so these files exist together. An empty text means
    // that the import may go ahead.
    for (const std::string& path : { whole, mp4, movie("walk.avi", "160x120", 1), movie("walk.mkv", "160x120", 1),
             sound("voice.wav", 1), sound("voice.flac", 1), sound("voice.aiff", 1) })
        EXPECT_EQ(service->contentProblem(String(path.c_str())).asCString(), std::string()) << path;
}
