/*
 * Exercises movie export and conversion against real files: it writes movies into a temporary
 * folder, then reads them back with probeMovie, MovieFile or a directory listing. An export is a
 * sequence on one handle: startMovieExport, frames through movieExportAddFrame, endMovieExport,
 * sound channels, and finishMovieExport or abandonMovieExport to close it. A conversion is the
 * single call doMovieConvert, which also writes its results back into the options it was given.
 * The fixture sets up the folders, the preferences and a media server around one service, and
 * exportFrames and builtIn carry the steps the export tests share. The last tests check the naming
 * rules and the dictionary form of the options without writing a movie.
 */
#include "media/MovieProbe.h"
#include "media/MediaTestSupport.h"

#include "core/Preferences.h"
#include "core/Data.h"
#include "core/Dictionary.h"
#include "core/Integer.h"
#include "media/MovieConvertOptions.h"
#include "media/MovieExportOptions.h"
#include "media/formats/QTMovieConvertOptions.h"
#include "media/formats/QTMovieExportOptions.h"
#include "media/formats/QTMovieFormats.h"
#include "media/formats/QTMovieService.h"
#include "platform/linux/MovieFile.h"
#include "render/Canvas.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// One frame of the 25 fps test movies lasts 0.04 s. Duration checks allow one frame plus a small
// margin, so with 0.03 added a movie of 1.0 s passes between 0.93 and 1.07.
constexpr double frameTime = 1.0 / 25;

// Stops when the fraction reaches `stopAt`; remembers what it was told.
struct Progress : MovieConvertProgressHandler {
    // The default of 2.0 lies above the last fraction of a conversion, 1.0, so a handler built
    // without a limit lets the work run to its end.
    explicit Progress(float stopAt = 2.0f)
        : stopAt(stopAt)
    {
    }
    // True lets the conversion go on and false asks it to stop. The fraction is stored before the
    // comparison, so the one that caused the stop is still the last entry of `told`.
    bool movieConvertProgress(float fraction) override
    {
        told.push_back(fraction);
        return fraction < stopAt;
    }
    float stopAt;
    std::vector<float> told;
};

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so a comparison
// with "old movie" also fails when the file has vanished.
std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class QTMovieExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The environment is changed ahead of Preferences::init, so that user folders looked up
        // from here on lie inside the temporary folder.
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        Preferences::init();
        // The fixture keeps a plain pointer for its direct calls and does not delete the service
        // itself; the same object is handed to the media server below.
        service = new QTMovieService;
        server = std::make_unique<MediaServerFixture>(std::vector<MediaService*> { service });
        // The dot in the folder's name is deliberate: code that looked for an extension in the
        // whole path would cut "out.d/clip" inside the folder's name.
        std::filesystem::create_directories(home / "out.d");
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order, so the preferences are still there while the server goes
        // down.
        server.reset();
        Preferences::cleanup();
    }

    // `count` frames of `width` x `height`, each of one colour, through an export.
    void* exportFrames(const std::string& path, MovieExportOptions& options, int count)
    {
        // The options go in by reference because starting an export fills in resultFrameRate,
        // which callers read afterwards. A null handle is reported here but does not end the test;
        // the loop below then adds no frames and the null goes back to the caller.
        void* handle = service->startMovieExport(String(path.c_str()), options, nullptr, true, nullptr);
        EXPECT_NE(handle, nullptr);
        for (int i = 0; handle && i < count; ++i) {
            // The canvas lives for one round of the loop, so the service has to take what it needs
            // from it before movieExportAddFrame returns.
            Canvas canvas;
            canvas.setSize(options.width, options.height);
            // Red rises with the frame number, so neighbouring frames differ: for 25 frames it
            // runs 0, 0.04, 0.08 and on to 0.96. Dividing as integers would leave it at 0
            // throughout.
            canvas.clear(Color { float(i) / float(count), 0.5f, 0.25f, 1.0f });
            EXPECT_TRUE(service->movieExportAddFrame(handle, &canvas));
        }
        return handle;
    }
    // Describes a QuickTime export at 25 fps with one of the numbered built-in codecs. As the
    // first test's table shows, 0 gives h264, 1 gives qtrle and 2 gives mjpeg.
    static MovieExportOptions builtIn(int codec, int width, int height)
    {
        MovieExportOptions options;
        options.format = quickTimeMovieFormat;
        options.width = width;
        options.height = height;
        options.useBuiltInCodec = true;
        options.builtInCodec = codec;
        options.frameRate = 25.0;
        return options;
    }

    TemporaryFolder home;
    QTMovieService* service { nullptr };
    std::unique_ptr<MediaServerFixture> server;
};

// Takes one export per built-in codec through the whole call sequence and checks the finished file
// from outside. The sound comes from a different movie than the pictures.
TEST_F(QTMovieExportTest, ExportWritesTheFramesWithTheChosenCodecAndTheSoundOfAnotherFile)
{
    struct Case {
        int builtInCodec;
        const char* codec;
        bool withSound;
    };
    // One case adds sound; the other two show that a movie without a sound channel gets no empty
    // sound stream.
    const Case cases[] = { { 0, "h264", true }, { 1, "qtrle", false }, { 2, "mjpeg", false } };
    std::string source = home / "tone.mp4";
    ASSERT_TRUE(makeTestMovie(source, "64x48", 1.0, 25, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        std::string path = home / (std::string("export-") + c.codec + ".mov");
        // The export's 96 x 64 differs from the 64 x 48 of the sound's source, so the probed size
        // proves that the pictures come from the canvases and not from that file.
        MovieExportOptions options = builtIn(c.builtInCodec, 96, 64);
        void* handle = exportFrames(path, options, 25);
        EXPECT_DOUBLE_EQ(options.resultFrameRate, 25.0);
        // Starts as true so that the check below passes only if endMovieExport really writes false
        // into it.
        bool anotherPass = true;
        EXPECT_TRUE(service->endMovieExport(handle, anotherPass, nullptr));
        EXPECT_FALSE(anotherPass);
        if (c.withSound)
            service->movieExportAddSoundChannel(handle, String(source.c_str()), 0.0, -1.0, 0.0);
        EXPECT_FALSE(std::filesystem::exists(path)) << "the movie appears only when it is complete";
        // An assertion that ends the test, since probing a movie that was not completed would just
        // add misleading failures.
        ASSERT_TRUE(service->finishMovieExport(handle));
        MovieProbe probe = probeMovie(path);
        EXPECT_EQ(probe.videoCodec, c.codec);
        EXPECT_EQ(probe.width, 96);
        EXPECT_EQ(probe.height, 64);
        EXPECT_EQ(probe.frames, 25);
        EXPECT_NEAR(probe.duration, 1.0, frameTime + 0.03);
        EXPECT_EQ(probe.soundStreams, c.withSound ? 1 : 0);
        if (c.withSound) {
            EXPECT_EQ(probe.soundCodec, "aac");
        }
    }
}

// Two channels from the same file must end up in a single sound stream, the second at its own time
// and not straight after the first.
TEST_F(QTMovieExportTest, SoundStretchesArePlacedAtTheirTimes)
{
    std::string first = home / "first.mp4";
    ASSERT_TRUE(makeTestMovie(first, "64x48", 1.0, 25, true));
    std::string path = home / "merged.mov";
    MovieExportOptions options = builtIn(0, 64, 48);
    // 75 frames at 25 fps make 3.0 s, which is where the second stretch ends as well: it starts at
    // 2.0 and lasts 1 s. Pictures and sound therefore agree on the expected duration.
    void* handle = exportFrames(path, options, 75);
    bool anotherPass = false;
    service->endMovieExport(handle, anotherPass, nullptr);
    // One second of sound, a silent second, the sound again.
    service->movieExportAddSoundChannel(handle, String(first.c_str()), 0.0, -1.0, 0.0);
    // The last argument is the time in the movie at which the stretch begins, here 2.0, which
    // leaves the second from 1.0 to 2.0 silent.
    service->movieExportAddSoundChannel(handle, String(first.c_str()), 0.0, -1.0, 2.0);
    ASSERT_TRUE(service->finishMovieExport(handle));
    MovieProbe probe = probeMovie(path);
    EXPECT_EQ(probe.frames, 75);
    EXPECT_EQ(probe.soundStreams, 1);
    EXPECT_NEAR(probe.duration, 3.0, 0.1);
}

// An export must not touch an existing file until it is finished. The same path is used for an
// abandoned export, a refused one and a successful one, in that order.
TEST_F(QTMovieExportTest, AnAbandonedOrFailedExportLeavesTheOldFileAndNoTemporaryFile)
{
    std::string path = home / "out.d/kept.mov";
    { std::ofstream(path) << "old movie"; }
    MovieExportOptions options = builtIn(0, 32, 32);
    // Five frames go in before the export is given up, so there is work in progress to be cleared
    // away.
    void* handle = exportFrames(path, options, 5);
    // Abandoning takes the place of finishing and ends the use of this handle; the variable is
    // given a new export further down.
    service->abandonMovieExport(handle);
    EXPECT_EQ(contentOf(path), "old movie");
    // The whole listing is compared, so a leftover under whatever name would show up as an extra
    // entry.
    EXPECT_EQ(listingBytes(home / "out.d"), std::vector<std::string> { "kept.mov" });

    // A frame size no encoder takes.
    MovieExportOptions tiny = builtIn(0, 1, 1);
    // A refusal at the start gives a null handle, so there is nothing to finish or abandon, and
    // the folder must already be as it was.
    EXPECT_EQ(service->startMovieExport(String(path.c_str()), tiny, nullptr, true, nullptr), nullptr);
    EXPECT_EQ(contentOf(path), "old movie");
    EXPECT_EQ(listingBytes(home / "out.d"), std::vector<std::string> { "kept.mov" });

    // An empty canvas is refused and not counted.
    handle = exportFrames(path, options, 2);
    // No setSize was called, so this canvas has no picture to give. The refusal must leave the
    // export usable: finishing still succeeds with the two earlier frames.
    Canvas empty;
    EXPECT_FALSE(service->movieExportAddFrame(handle, &empty));
    ASSERT_TRUE(service->finishMovieExport(handle));
    EXPECT_EQ(probeMovie(path).frames, 2);
    // The name is the same as before, but the file behind it is now the finished movie, which has
    // replaced the old text.
    EXPECT_EQ(listingBytes(home / "out.d"), std::vector<std::string> { "kept.mov" });
}

// Converts one source to each format of the table and checks the codecs, size and frame count, the
// name of the written file and the progress reports.
TEST_F(QTMovieExportTest, ConversionWritesEveryOfferedFormatBesideTheDestinationsLastComponent)
{
    std::string source = home / "clip.mp4";
    ASSERT_TRUE(makeTestMovie(source, "160x120", 1.0, 25, true));
    struct Case {
        const char* format;
        const char* extension;
        const char* videoCodec;
        const char* soundCodec;
        int width, height;
        long long frames;
    };
    // Most rows keep the source's 160 x 120. DV has a fixed frame, 720 x 576 at 25 fps, so that
    // row expects the picture to be scaled up.
    const Case cases[] = {
        { "MPEG-4", "mp4", "h264", "aac", 160, 120, 25 },
        { "iPod", "m4v", "h264", "aac", 160, 120, 25 },
        { "3G", "3gp", "mpeg4", "aac", 160, 120, 25 },
        { "DV Stream", "dv", "dvvideo", "pcm_s16le", 720, 576, 25 },
        { "Flash Video (FLV)", "flv", "flv1", "mp3", 160, 120, 25 },
        { "Windows Media", "wmv", "wmv2", "wmav2", 160, 120, 25 },
    };
    std::set<String, StringLess> offered;
    service->mediaConvertListForType(MediaTypeMovie, offered);
    EXPECT_EQ(offered.count(String("FLC")), 0u) << "FFmpeg cannot write it";
    // QuickTime is a target for export but not for conversion. The next line shows that format
    // names are matched with their case: "MPEG-4" is known, "mpeg-4" is not.
    EXPECT_FALSE(service->canConvertMovie(String("mp4"), String(quickTimeMovieFormat)));
    EXPECT_FALSE(service->canConvertMovie(String("mp4"), String("mpeg-4")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_EQ(offered.count(String(c.format)), 1u);
        EXPECT_TRUE(service->canConvertMovie(String("mp4"), String(c.format)));
        // The options are built anew for each format because doMovieConvert changes them. The
        // destination has no extension, so the service must add one and leave the dot of "out.d"
        // alone.
        MovieConvertOptions options { String(c.format), String((home / "out.d/clip").c_str()), true };
        Progress progress;
        ASSERT_TRUE(service->doMovieConvert(String(source.c_str()), options, nullptr, &progress));
        std::string written = home / (std::string("out.d/clip.") + c.extension);
        // After the call the destination names the file really written, for example "out.d/clip"
        // has become "out.d/clip.mp4". Callers must read it back instead of using the path they
        // passed in.
        EXPECT_EQ(options.destination, String(written.c_str()));
        MovieProbe probe = probeMovie(written);
        EXPECT_EQ(probe.videoCodec, c.videoCodec);
        EXPECT_EQ(probe.soundCodec, c.soundCodec);
        EXPECT_EQ(probe.width, c.width);
        EXPECT_EQ(probe.height, c.height);
        EXPECT_EQ(probe.frames, c.frames);
        EXPECT_NEAR(probe.duration, 1.0, frameTime + 0.06);
        // Ends the test on an empty list, since front() and back() below have no defined result
        // there.
        ASSERT_FALSE(progress.told.empty());
        // The ends are compared exactly: the handler must be told 0 at the start and 1 at the end,
        // not merely values close to them.
        EXPECT_EQ(progress.told.front(), 0.0f);
        EXPECT_EQ(progress.told.back(), 1.0f);
    }
    // Without sound.
    MovieConvertOptions silent { String("MPEG-4"), String((home / "silent.mov").c_str()), false };
    ASSERT_TRUE(service->doMovieConvert(String(source.c_str()), silent, nullptr, nullptr));
    EXPECT_EQ(probeMovie(home / "silent.mp4").soundStreams, 0);
}

// Root mean square of the samples of one sound track of a file, -1 when it has none.
double loudnessOf(const std::string& path, int track)
{
    MovieFile file;
    // A track number that cannot be opened gives -1, which is distinct from the 0 of a track that
    // exists but yields no samples.
    if (!file.open(path, track) || !file.info().hasSound)
        return -1;
    std::vector<int16_t> samples;
    // The reading itself happens in the condition. It stops at the end of the sound or once 88200
    // samples are held, which is one second of stereo at 44.1 kHz; the size is tested after a
    // read, so slightly more can be measured.
    while (file.nextSound(samples) && samples.size() < 44100 * 2) {
    }
    double sum = 0;
    // The product is taken in double. In int a running sum would overflow quickly: 30000 squared
    // is 900 million, so three such samples already pass the limit of about 2147 million.
    for (int16_t sample : samples)
        sum += double(sample) * sample;
    // Dividing by 32768 gives a share of full scale: samples that all stand at 16384 come out as
    // 0.5.
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size())) / 32768.0;
}

// Tells the two tracks apart by loudness, so that it can check their order and not just their
// number.
TEST_F(QTMovieExportTest, EverySoundTrackIsKeptWhereTheFormatTakesThemAndOneLeftOutIsTold)
{
    // A loud track and a quiet one, as a film with its commentary.
    std::string source = home / "two tracks.mov";
    // The second sine is turned down to a tenth and mapped last, which makes the loud track number
    // 0 and the quiet one number 1.
    ASSERT_TRUE(runTool({ "ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1",
        "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-f", "lavfi", "-i", "sine=frequency=880:duration=1",
        "-filter_complex", "[2:a]volume=0.1[quiet]", "-map", "0:v", "-map", "1:a", "-map", "[quiet]", "-c:v", "libx264",
        "-c:a", "aac", source }));
    // The levels are measured from the encoded source and not computed, so the source's own
    // encoding does not count against the conversions compared with it.
    double loud = loudnessOf(source, 0);
    double quiet = loudnessOf(source, 1);
    // The gap must be wider than the 25 percent tolerance used below. With loud at 1.0, quiet is
    // under 0.2 and its upper bound under 0.25, while the loud track's lower bound is 0.75, so
    // swapped tracks cannot pass.
    ASSERT_GT(loud, 5 * quiet);
    // Also rules out a missing or empty second track, for which loudnessOf gives -1 or 0.
    ASSERT_GT(quiet, 0.005);

    struct Case {
        const char* format;
        const char* extension;
        int soundStreams;
    };
    for (const Case& c : { Case { "MPEG-4", "mp4", 2 }, Case { "iPod", "m4v", 2 }, Case { "3G", "3gp", 2 },
             Case { "Windows Media", "wmv", 2 }, Case { "Flash Video (FLV)", "flv", 1 } }) {
        SCOPED_TRACE(c.format);
        MovieConvertOptions options { String(c.format), String((home / "out.d/film").c_str()), true };
        // On failure the reason the service left in the options is printed with the assertion.
        ASSERT_TRUE(service->doMovieConvert(String(source.c_str()), options, nullptr, nullptr)) << options.problem.asCString();
        std::string written = home / (std::string("out.d/film.") + c.extension);
        EXPECT_EQ(probeMovie(written).soundStreams, c.soundStreams);
        // The source has two tracks, so a format that holds one, as FLV does here, must report 2 -
        // 1 = 1 left out, and the others 0.
        EXPECT_EQ(options.soundTracksLeftOut, 2 - c.soundStreams);
        // Each track keeps its own sound, in the source's order; the main one where only one fits.
        EXPECT_NEAR(loudnessOf(written, 0), loud, loud * 0.25);
        if (c.soundStreams == 2)
            EXPECT_NEAR(loudnessOf(written, 1), quiet, quiet * 0.25);
    }
    // Without sound asked, none is left out.
    MovieConvertOptions silent { String("MPEG-4"), String((home / "silent.mp4").c_str()), false };
    ASSERT_TRUE(service->doMovieConvert(String(source.c_str()), silent, nullptr, nullptr));
    EXPECT_EQ(probeMovie(home / "silent.mp4").soundStreams, 0);
    // Two tracks are missing from this file too, but by request; the count is for tracks the
    // format could not hold.
    EXPECT_EQ(silent.soundTracksLeftOut, 0);
}

// The rotation sits in the container's metadata. The conversion has to apply it to the pixels,
// which shows as swapped sides in the result.
TEST_F(QTMovieExportTest, ATurnedMovieIsConvertedUpright)
{
    std::string flat = home / "flat.mp4";
    std::string turned = home / "turned.mp4";
    ASSERT_TRUE(makeTestMovie(flat, "80x60", 1.0, 25, false));
    // The streams are copied without encoding, so the stored frames stay 80 x 60 and just the
    // rotation tag is added.
    ASSERT_TRUE(runTool({ "ffmpeg", "-loglevel", "error", "-y", "-i", flat, "-c", "copy", "-metadata:s:v:0",
        "rotate=90", turned }));
    MovieConvertOptions options { String("MPEG-4"), String((home / "upright.mp4").c_str()), false };
    ASSERT_TRUE(service->doMovieConvert(String(turned.c_str()), options, nullptr, nullptr));
    MovieProbe probe = probeMovie(home / "upright.mp4");
    // A quarter turn makes 80 x 60 into 60 x 80; the 25 frames must survive it.
    EXPECT_EQ(probe.width, 60);
    EXPECT_EQ(probe.height, 80);
    EXPECT_EQ(probe.frames, 25);
}

// The counterpart of the abandoned export: a conversion that is stopped, or whose source cannot be
// read, must leave the destination's folder as it found it.
TEST_F(QTMovieExportTest, AStoppedOrFailedConversionLeavesTheOldFileAndNoTemporaryFile)
{
    std::string source = home / "clip.mp4";
    // Two seconds are 50 frames, enough for progress to be reported well before the end.
    ASSERT_TRUE(makeTestMovie(source, "64x48", 2.0, 25, false));
    std::string target = home / "out.d/clip.mp4";
    { std::ofstream(target) << "old movie"; }
    MovieConvertOptions options { String("MPEG-4"), String(target.c_str()), true };
    // The handler refuses at the first fraction of 0.3 or more. The bound of 0.31 below checks
    // that the conversion heeds this and does not go on reporting higher fractions.
    Progress stopping(0.3f);
    EXPECT_FALSE(service->doMovieConvert(String(source.c_str()), options, nullptr, &stopping));
    EXPECT_LE(stopping.told.back(), 0.31f);
    EXPECT_EQ(contentOf(target), "old movie");
    EXPECT_EQ(listingBytes(home / "out.d"), std::vector<std::string> { "clip.mp4" });

    std::string damaged = home / "damaged.mp4";
    { std::ofstream(damaged) << std::string(5000, 'x'); }
    // The same options serve for the failing calls that follow, so they keep naming the existing
    // file as destination.
    EXPECT_FALSE(service->doMovieConvert(String(damaged.c_str()), options, nullptr, nullptr));
    EXPECT_FALSE(service->doMovieConvert(String((home / "missing.mp4").c_str()), options, nullptr, nullptr));
    EXPECT_EQ(contentOf(target), "old movie");
    EXPECT_EQ(listingBytes(home / "out.d"), std::vector<std::string> { "clip.mp4" });
}

// Settings passed beside the general options take precedence over them. They are made to disagree
// on purpose, so that the results show which side was followed.
TEST_F(QTMovieExportTest, ChosenSettingsSetTheCodecSizeAndSound)
{
    std::string source = home / "tone.mp4";
    ASSERT_TRUE(makeTestMovie(source, "160x120", 1.0, 25, true));
    QTMovieExportOptions settings;
    settings.session = QTMovieExportOptions::Session();
    // The type is set by its QuickTime constant; the probe reports the same codec under the name
    // "mjpeg".
    settings.codecType = QTMovieExportOptions::codecPhotoJPEG;
    settings.frameRate = 10.0;
    settings.width = 80;
    settings.height = 60;
    settings.withSound = false;
    MovieExportOptions options;
    options.format = quickTimeMovieFormat;
    // The options give the size of the canvases, 160 x 120, while the settings ask for a movie of
    // 80 x 60. The service has to scale the frames in between.
    options.width = 160;
    options.height = 120;
    std::string path = home / "chosen.mov";
    void* handle = service->startMovieExport(String(path.c_str()), options, &settings, true, nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_DOUBLE_EQ(options.resultFrameRate, 10.0);
    // Ten frames at the chosen 10 fps make one second. At 25 fps they would last 0.4 s and fail
    // the duration check below.
    for (int i = 0; i < 10; ++i) {
        Canvas canvas;
        canvas.setSize(160, 120);
        canvas.clear(Color { 0.2f, 0.4f, 0.6f, 1.0f });
        ASSERT_TRUE(service->movieExportAddFrame(handle, &canvas));
    }
    // A channel is offered although the settings turn sound off. The call must do no harm, and the
    // probe must find no sound stream.
    service->movieExportAddSoundChannel(handle, String(source.c_str()), 0.0, -1.0, 0.0);
    ASSERT_TRUE(service->finishMovieExport(handle));
    MovieProbe probe = probeMovie(path);
    EXPECT_EQ(probe.videoCodec, "mjpeg");
    EXPECT_EQ(probe.width, 80);
    EXPECT_EQ(probe.height, 60);
    EXPECT_EQ(probe.soundStreams, 0);
    EXPECT_NEAR(probe.duration, 1.0, 0.1 + 0.03);

    QTMovieConvertOptions smaller;
    // These are limits and not a target size. 160 x 120 is scaled by 64 / 160 = 0.4 to 64 x 48,
    // which keeps the proportions instead of filling the 64 x 64 box.
    smaller.maxWidth = 64;
    smaller.maxHeight = 64;
    MovieConvertOptions convert { String("MPEG-4"), String((home / "small").c_str()), true };
    ASSERT_TRUE(service->doMovieConvert(String(source.c_str()), convert, &smaller, nullptr));
    probe = probeMovie(home / "small.mp4");
    EXPECT_EQ(probe.width, 64);
    EXPECT_EQ(probe.height, 48);
}

TEST_F(QTMovieExportTest, TheExtensionOfTheLastPathComponentAloneIsReplaced)
{
    // The cases cover an extension to replace, none at all, a dot that belongs to the folder, and
    // a name with two dots, of which just the part after the last is replaced.
    const std::pair<const char*, const char*> cases[] = { { "/out/clip.mov", "/out/clip.mp4" },
        { "/out/clip", "/out/clip.mp4" }, { "/out.d/clip", "/out.d/clip.mp4" },
        { "/out.d/clip.x.mov", "/out.d/clip.x.mp4" } };
    for (const auto& [destination, expected] : cases)
        EXPECT_EQ(QTMovieService::withExtension(String(destination), String("mp4")), String(expected)) << destination;
    EXPECT_EQ(service->mediaFileExtentionForFormat(String(quickTimeMovieFormat)), String("mov"));
    // An unknown format falls back to "mov" and does not give an empty extension.
    EXPECT_EQ(service->mediaFileExtentionForFormat(String("unknown")), String("mov"));
    EXPECT_EQ(service->mediaFileExtentionForFormat(String("MPEG-4")), String("mp4"));
    std::set<String, StringLess> outputs;
    service->mediaOutputListForType(MediaTypeMovie, outputs);
    // The sets are compared whole: QuickTime is the single export format, and the others in these
    // tests are reached by conversion.
    EXPECT_EQ(outputs, (std::set<String, StringLess> { String(quickTimeMovieFormat) }));
    EXPECT_TRUE(service->canExportMovie(String(quickTimeMovieFormat)));
    EXPECT_FALSE(service->canExportMovie(String("MPEG-4")));
}

// Builds options from dictionaries, writes them back and reads them again, so that stored settings
// survive the round trip and missing keys get their defaults.
TEST_F(QTMovieExportTest, OptionDictionariesGiveTheSameSettingsBack)
{
    Dictionary bare;
    bare.setObject("classID", new Integer(fourCC("QTEO")));
    // The class to create is chosen by the "classID" entry, here the only one present; the cast
    // confirms the choice and the checks below cover the defaults.
    MediaAbstractOptions* made = MediaAbstractOptions::createFromDictionary(&bare);
    auto* options = dynamic_cast<QTMovieExportOptions*>(made);
    ASSERT_NE(options, nullptr);
    // The test takes its own reference for as long as it uses the object; the matching release is
    // the last line of the test.
    options->retain();
    EXPECT_EQ(options->codecType, QTMovieExportOptions::codecH264);
    EXPECT_EQ(options->frameRate, 25.0);
    // Ends the test if there are no session values, since the lines below reach into the optional.
    ASSERT_TRUE(options->session.has_value());
    EXPECT_TRUE(options->session->allowTemporalCompression);
    EXPECT_TRUE(options->session->allowFrameReordering);
    EXPECT_EQ(options->session->maxKeyFrameInterval, 30);
    EXPECT_FALSE(options->session->quality.has_value());

    // Only the low byte of a flag counts; foreign compressor settings are kept as they are.
    Dictionary stored;
    stored.setObject("classID", new Integer(fourCC("QTEO")));
    stored.setObject("CodecType", new Integer(fourCC("jpeg")));
    // 256 is 0x100, whose low byte is 0, so the flag reads as false although the number is not
    // zero. 257 is 0x101 with a low byte of 1 and reads as true.
    stored.setObject("ICM_AllowFrameReordering", new Integer(256));
    stored.setObject("ICM_AllowTemporalCompression", new Integer(257));
    // Unlike the flags, the quality is kept as a whole number: its low byte is 0, yet 768 must
    // come back below.
    stored.setObject("ICMProp_Quality", new Integer(768));
    stored.setObject("codecSettings", new Data("\x01\x02\x03", 3, false));
    // Assigns over an object already holding defaults, so the stored false has to replace the
    // earlier true for frame reordering.
    options->assignFromDictionary(&stored);
    EXPECT_FALSE(options->session->allowFrameReordering);
    EXPECT_TRUE(options->session->allowTemporalCompression);
    Dictionary* back = options->asDictionary();
    back->retain();
    auto* again = dynamic_cast<QTMovieExportOptions*>(MediaAbstractOptions::createFromDictionary(back));
    ASSERT_NE(again, nullptr);
    again->retain();
    EXPECT_EQ(again->codecType, fourCC("jpeg"));
    EXPECT_EQ(again->codecSettings.size(), 3);
    EXPECT_EQ(again->session->quality, std::optional<uint32_t>(768));
    EXPECT_FALSE(again->session->allowFrameReordering);
    again->release();
    back->release();

    // Without session values the dictionary has the five keys.
    QTMovieExportOptions fresh;
    Dictionary* five = fresh.asDictionary();
    five->retain();
    // The options were made without a dictionary and hold no session, so session entries must be
    // left out and not written with default values.
    EXPECT_EQ(five->length(), 5);
    five->release();

    Dictionary conversion;
    conversion.setObject("classID", new Integer(fourCC("QTCO")));
    auto* convert = dynamic_cast<QTMovieConvertOptions*>(MediaAbstractOptions::createFromDictionary(&conversion));
    ASSERT_NE(convert, nullptr);
    convert->retain();
    // The dictionary has no "codecSettings" entry, which must read as empty data.
    EXPECT_EQ(convert->codecSettings.size(), 0);
    convert->release();
    options->release();
}

} // namespace
