/*
 * Decodes pictures and sound from one file, which is opened twice so that each kind has its own
 * demuxer and decoder. `open` probes both, fills in the info and only then installs the readers,
 * so a failed call leaves the object closed. A `StreamReader` feeds packets to its decoder until a
 * frame comes out; pictures then go through a scaler and, if needed, a rotation, sound through a
 * resampler, both made when the first frame arrives. Calls on the same kind of stream share its
 * position. `readHeader` stands apart and judges a file without any decoder.
 */
#include "platform/linux/MovieFile.h"

#include "platform/linux/FFmpegLibraries.h"

#include <cmath>
#include <sys/stat.h>

namespace orvel {

namespace {

// The demuxers of the extensions the movie and Flash services claim.
constexpr const char* claimedDemuxers = "mov,mp4,avi,matroska,webm,flv,ogg,mpegts,dv,asf,flac,mpeg,mpegvideo,aac,aiff,wav,"
                                        "au,mp3,swf";

// Only the file itself is read, and only as one of the containers the movie service claims:
// playlists and concatenations that name other files or addresses are refused.
int openContainer(AVFormatContext** format, const std::string& path)
{
    AVDictionary* options = nullptr;
    ffmpeg().av_dict_set(&options, "protocol_whitelist", "file", 0);
    ffmpeg().av_dict_set(&options, "format_whitelist", claimedDemuxers, 0);
    // The "file:" in front keeps a colon in the path from being read as a protocol. On failure
    // FFmpeg leaves the format pointer null, so there is nothing to close.
    int opened = ffmpeg().avformat_open_input(format, ("file:" + path).c_str(), nullptr, &options);
    // FFmpeg takes out the options it used and leaves the rest in the dictionary, which is still
    // the caller's to free.
    ffmpeg().av_dict_free(&options);
    return opened;
}

// Relies on FFmpeg numbering its PCM codecs in one run, with the ADPCM codecs after them.
bool isPCM(AVCodecID codec) { return codec >= AV_CODEC_ID_PCM_S16LE && codec < AV_CODEC_ID_ADPCM_IMA_QT; }

// One stream of the file with a reader of its own, so that seeking the pictures never
// disturbs the sound and the reverse.
struct StreamReader {
    AVFormatContext* format { nullptr };
    AVCodecContext* codec { nullptr };
    AVPacket* packet { nullptr };
    AVFrame* frame { nullptr };
    int index { -1 };
    // Set once the file has no more packets and the decoder has been told so; `seek` clears it.
    bool drained { false };

    ~StreamReader()
    {
        // These calls accept null pointers, so a reader whose `open` stopped halfway is released
        // the same way.
        ffmpeg().av_frame_free(&frame);
        ffmpeg().av_packet_free(&packet);
        ffmpeg().avcodec_free_context(&codec);
        ffmpeg().avformat_close_input(&format);
    }

    // `track` is the number of the stream among those of the type, in the file's order; below
    // 0, the stream FFmpeg finds best.
    std::string open(const std::string& path, AVMediaType type, int track = -1)
    {
        if (!ffmpeg().loadProblem().empty())
            return ffmpeg().loadProblem();
        if (openContainer(&format, path) < 0)
            return "not a movie or sound file that can be read";
        if (ffmpeg().avformat_find_stream_info(format, nullptr) < 0)
            return "the file's streams cannot be read";
        const AVCodec* decoder = nullptr;
        int wanted = track < 0 ? -1 : streamOfType(type, track);
        // A missing stream is not a problem: the text stays empty and the codec null, which
        // `present` reports. That is how a file with sound alone can be opened.
        if (track >= 0 && wanted < 0)
            return {};
        // Also chooses the decoder. A stream FFmpeg has no decoder for gives a negative result too
        // and counts as missing.
        index = ffmpeg().av_find_best_stream(format, type, wanted, -1, &decoder, 0);
        if (index < 0)
            return {};
        codec = ffmpeg().avcodec_alloc_context3(decoder);
        packet = ffmpeg().av_packet_alloc();
        frame = ffmpeg().av_frame_alloc();
        if (!codec || !packet || !frame || ffmpeg().avcodec_parameters_to_context(codec, format->streams[index]->codecpar) < 0)
            return "no decoder for the file's streams";
        // As many decoding threads as FFmpeg finds useful: large movies decode at the speed
        // the encoders of a conversion take them.
        if (type == AVMEDIA_TYPE_VIDEO)
            codec->thread_count = 0;
        if (ffmpeg().avcodec_open2(codec, decoder, nullptr) < 0)
            return "no decoder for the file's streams";
        return {};
    }

    // The index of the `track`th stream of the type, -1 when there are fewer.
    int streamOfType(AVMediaType type, int track) const
    {
        // The countdown runs only for streams of the right type: with sound at indexes 1 and 2,
        // track 1 drops to 0 at index 1 and matches at index 2.
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (format->streams[i]->codecpar->codec_type == type && track-- == 0)
                return int(i);
        return -1;
    }
    int streamCount(AVMediaType type) const
    {
        int count = 0;
        for (unsigned i = 0; i < format->nb_streams; ++i)
            count += format->streams[i]->codecpar->codec_type == type;
        return count;
    }

    // `stream`, `seconds`, `seek` and `next` need this to be true.
    bool present() const { return codec != nullptr; }
    AVStream* stream() const { return format->streams[index]; }
    double seconds(int64_t timestamp) const
    {
        if (timestamp == AV_NOPTS_VALUE)
            return 0.0;
        // Times count from the stream's own start: with a start of 9000 and a time base of
        // 1/90000, timestamp 99000 is 1.0 second.
        double start = stream()->start_time == AV_NOPTS_VALUE ? 0.0 : double(stream()->start_time);
        return (double(timestamp) - start) * av_q2d(stream()->time_base);
    }

    bool seek(double secondsFromStart)
    {
        double start = stream()->start_time == AV_NOPTS_VALUE ? 0.0 : double(stream()->start_time);
        // The reverse of `seconds`: 2.0 seconds with a start of 9000 and a time base of 1/90000 is
        // 189000. Negative times go to the start.
        auto target = int64_t(start + std::max(0.0, secondsFromStart) / av_q2d(stream()->time_base));
        // Lands on a key frame at or before the target, from which decoding can run forward to it.
        // If there is none to be had, a frame of any kind will do.
        if (ffmpeg().av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD) < 0
            && ffmpeg().av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
            return false;
        // Throws away frames from the old position and lets a decoder that was drained take
        // packets again.
        ffmpeg().avcodec_flush_buffers(codec);
        drained = false;
        return true;
    }

    // The next decoded frame of the stream; false at its end or when the data are damaged.
    bool next()
    {
        for (;;) {
            // The decoder is asked first and fed only when it wants more, so a packet holding
            // several frames gives them one call at a time.
            int received = ffmpeg().avcodec_receive_frame(codec, frame);
            if (received == 0)
                return true;
            if (received != AVERROR(EAGAIN) || drained)
                return false;
            int read = ffmpeg().av_read_frame(format, packet);
            // The end of the file and a read error are treated alike: the null packet makes the
            // decoder give out the frames it still holds, and the loop goes on until there are
            // none.
            if (read < 0) {
                drained = true;
                ffmpeg().avcodec_send_packet(codec, nullptr);
                continue;
            }
            // A damaged packet is refused by the decoder and skipped; decoding goes on after it.
            if (packet->stream_index == index)
                ffmpeg().avcodec_send_packet(codec, packet);
            // Packets of other streams come by here as well; each holds a reference that has to be
            // given back before the next read.
            ffmpeg().av_packet_unref(packet);
        }
    }
};

} // namespace

// Frame times are rounded to the stream's time base; this absorbs the rounding.
constexpr double timeTolerance = 0.001;

struct MovieFile::Streams {
    StreamReader video;
    StreamReader sound;
    SwsContext* scaler { nullptr };
    SwrContext* resampler { nullptr };
    ~Streams()
    {
        // Not covered by the readers' own destructors, which run after this body.
        ffmpeg().sws_freeContext(scaler);
        ffmpeg().swr_free(&resampler);
    }
};

std::vector<std::pair<std::string, bool>> MovieFile::readableExtensions()
{
    struct Known {
        const char* extension;
        const char* demuxer;
        bool sound;
    };
    // The extension, the name of FFmpeg's demuxer for it, and whether such a file is taken as
    // sound alone.
    static constexpr Known known[] = { { "mp4", "mp4", false }, { "m4v", "mp4", false }, { "avi", "avi", false },
        { "mkv", "matroska", false }, { "webm", "webm", false }, { "flv", "flv", false }, { "ogv", "ogg", false },
        { "ts", "mpegts", false }, { "mts", "mpegts", false }, { "m2ts", "mpegts", false }, { "dv", "dv", false },
        { "asf", "asf", false }, { "flac", "flac", true }, { "ogg", "ogg", true }, { "opus", "ogg", true } };
    std::vector<std::pair<std::string, bool>> readable;
    // A demuxer may go by several names and FFmpeg compares with each: "mp4" finds the one that
    // also answers to "mov".
    for (const Known& entry : known)
        if (ffmpeg().av_find_input_format(entry.demuxer))
            readable.emplace_back(entry.extension, entry.sound);
    return readable;
}

MovieFile::MovieFile() = default;
MovieFile::~MovieFile() = default;

bool MovieFile::isOpen() const { return m_streams != nullptr; }

void MovieFile::close()
{
    m_streams.reset();
    m_info = MovieInfo();
}

bool MovieFile::fail(const std::string& what)
{
    m_error = what;
    return false;
}

MovieFile::Header MovieFile::readHeader(const std::string& path)
{
    Header header;
    ffmpeg().av_log_set_level(AV_LOG_QUIET);
    struct stat status {};
    AVFormatContext* format = nullptr;
    // The file type is checked before anything is opened, since opening a pipe, for one, could
    // block.
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || openContainer(&format, path) < 0)
        return header;
    header.verdict = Header::Verdict::takes;
    // Ends at the first stream that spoils the verdict, so that stream's size is the one reported.
    for (unsigned i = 0; i < format->nb_streams && header.verdict == Header::Verdict::takes; ++i) {
        const AVCodecParameters* stream = format->streams[i]->codecpar;
        // A stream that states no size at all is let through here; `open` is the one to refuse
        // pictures without a size.
        if (stream->codec_type == AVMEDIA_TYPE_VIDEO && (stream->width > 0 || stream->height > 0)
            && ffmpeg().av_image_check_size(unsigned(stream->width), unsigned(stream->height), 0, nullptr) < 0)
            header = { Header::Verdict::framesTooLarge, stream->width, stream->height };
        // The PCM decoders take no samples without channels or a rate, which the header states.
        else if (isPCM(stream->codec_id) && (stream->ch_layout.nb_channels <= 0 || stream->sample_rate <= 0))
            header.verdict = Header::Verdict::unreadable;
    }
    ffmpeg().avformat_close_input(&format);
    return header;
}

bool MovieFile::open(const std::string& path, int soundTrack)
{
    close();
    m_error.clear();
    ffmpeg().av_log_set_level(AV_LOG_QUIET);
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return fail(path + ": no such file");
    // Kept local until all checks have passed; an early return releases it.
    auto streams = std::make_unique<Streams>();
    std::string problem = streams->video.open(path, AVMEDIA_TYPE_VIDEO);
    if (problem.empty())
        problem = streams->sound.open(path, AVMEDIA_TYPE_AUDIO, soundTrack);
    if (!problem.empty())
        return fail(path + ": " + problem);
    // Still pictures that the container calls a stream (cover art) are not a movie.
    StreamReader& video = streams->video;
    if (video.present() && (video.stream()->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        // Without its codec the reader no longer counts as present, and the file is treated as
        // sound alone.
        ffmpeg().avcodec_free_context(&video.codec);
        video.index = -1;
    }
    if (!video.present() && !streams->sound.present())
        return fail(path + ": holds neither pictures nor sound");

    MovieInfo info;
    info.fileSize = int64_t(status.st_size);
    AVFormatContext* format = video.present() ? video.format : streams->sound.format;
    // FFmpeg counts this in microseconds: 2500000 is 2.5 seconds. An unknown duration is negative,
    // and the stream's own is used further down instead.
    if (format->duration > 0)
        info.duration = double(format->duration) / AV_TIME_BASE;
    if (video.present()) {
        AVStream* stream = video.stream();
        info.hasVideo = true;
        info.width = video.codec->width;
        info.height = video.codec->height;
        // The average rate comes first; FFmpeg's guess from the timestamps stands in when there is
        // none. With neither, the rate is reported as 0.
        AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        info.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
        info.videoCodec = video.codec->codec->name;
        if (info.duration <= 0 && stream->duration > 0)
            info.duration = double(stream->duration) * av_q2d(stream->time_base);
    }
    if (streams->sound.present()) {
        info.hasSound = true;
        info.soundCodec = streams->sound.codec->codec->name;
        info.soundTracks = streams->sound.streamCount(AVMEDIA_TYPE_AUDIO);
        AVStream* stream = streams->sound.stream();
        if (info.duration <= 0 && stream->duration > 0)
            info.duration = double(stream->duration) * av_q2d(stream->time_base);
    }
    if (info.hasVideo && (info.width <= 0 || info.height <= 0))
        return fail(path + ": the pictures have no size");
    m_rotation = 0;
    if (video.present()) {
        if (const uint8_t* matrix = ffmpeg().av_stream_get_side_data(video.stream(), AV_PKT_DATA_DISPLAYMATRIX, nullptr)) {
            double counterClockwise = ffmpeg().av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
            // A matrix that cannot be inverted gives NaN, which must not reach the rounding.
            if (std::isfinite(counterClockwise)) {
                // FFmpeg's angle is counter-clockwise, ours clockwise, rounded to quarter turns:
                // -90 gives 1 and so 90 degrees. An angle of 90 gives -1, which adding 4 turns
                // into 3, or 270 degrees; the remainder alone would stay negative.
                int quarter = int(std::lround(-counterClockwise / 90.0));
                m_rotation = ((quarter % 4) + 4) % 4 * 90;
            }
        }
    }
    // The info tells the size of the turned picture, as `nextFrame` delivers it.
    if (m_rotation == 90 || m_rotation == 270)
        std::swap(info.width, info.height);
    m_streams = std::move(streams);
    m_info = info;
    return true;
}

bool MovieFile::nextFrame(MovieFrame& out)
{
    if (!m_streams || !m_streams->video.present())
        return fail("no pictures to decode");
    StreamReader& video = m_streams->video;
    if (!video.next())
        return fail("no further picture can be decoded");
    AVFrame* frame = video.frame;
    if (frame->width <= 0 || frame->height <= 0)
        return fail("a picture without size");
    // Changes the pixel format, not the size. The scaler is replaced when a picture differs from
    // the one before in size or format.
    m_streams->scaler = ffmpeg().sws_getCachedContext(m_streams->scaler, frame->width, frame->height,
        AVPixelFormat(frame->format), frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
        nullptr);
    if (!m_streams->scaler)
        return fail("the pictures' pixel format cannot be converted");
    // Up to here `out` is untouched, so a failed call leaves the caller's picture as it was.
    out.width = frame->width;
    out.height = frame->height;
    out.time = video.seconds(frame->best_effort_timestamp);
    // A picture to be turned is first converted into a buffer kept between calls, because `turn`
    // cannot work in place.
    std::vector<uint32_t>& target = m_rotation ? m_unturned : out.pixels;
    target.assign(size_t(frame->width) * size_t(frame->height), 0);
    // BGRA bytes are the native A, R, G, B word on a little-endian processor.
    uint8_t* planes[4] = { reinterpret_cast<uint8_t*>(target.data()), nullptr, nullptr, nullptr };
    // Four bytes a pixel without padding: 1920 pixels make rows of 7680 bytes.
    int strides[4] = { frame->width * 4, 0, 0, 0 };
    ffmpeg().sws_scale(m_streams->scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    ffmpeg().av_frame_unref(frame);
    if (m_rotation)
        turn(m_unturned, out);
    return true;
}

void MovieFile::turn(const std::vector<uint32_t>& source, MovieFrame& out) const
{
    // `out` comes in with the size of the unturned picture and leaves with that of the turned one.
    int width = out.width;
    int height = out.height;
    bool quarter = m_rotation == 90 || m_rotation == 270;
    out.width = quarter ? height : width;
    out.height = quarter ? width : height;
    out.pixels.resize(source.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int toX = x, toY = y;
            switch (m_rotation) {
            // For a 3 x 2 picture the top left pixel goes to x = 2 - 1 - 0 = 1, y = 0, the top
            // right corner of the 2 x 3 result. At 270 degrees it goes to x = 0, y = 2, the bottom
            // left.
            case 90: toX = height - 1 - y; toY = x; break;
            case 180: toX = width - 1 - x; toY = height - 1 - y; break;
            case 270: toX = y; toY = width - 1 - x; break;
            default: break;
            }
            // Written with the new row length but read with the old one.
            out.pixels[size_t(toY) * size_t(out.width) + size_t(toX)] = source[size_t(y) * size_t(width) + size_t(x)];
        }
    }
}

const AVFrame* MovieFile::nextDecodedPicture(double& seconds)
{
    if (!m_streams || !m_streams->video.present()) {
        fail("no pictures to decode");
        return nullptr;
    }
    StreamReader& video = m_streams->video;
    // Releases the picture handed out by the previous call, whose contents are gone from here on.
    ffmpeg().av_frame_unref(video.frame);
    if (!video.next()) {
        fail("no further picture can be decoded");
        return nullptr;
    }
    if (video.frame->width <= 0 || video.frame->height <= 0) {
        fail("a picture without size");
        return nullptr;
    }
    seconds = video.seconds(video.frame->best_effort_timestamp);
    // The frame stays the reader's: the caller must not free it, and it is good until the next
    // decoding call or `close`. It is not turned, unlike the pictures of `nextFrame`.
    return video.frame;
}

bool MovieFile::frameAt(double seconds, MovieFrame& out)
{
    if (!m_streams || !m_streams->video.present())
        return fail("no pictures to decode");
    // This usually lands before the wanted time, so the loop below decodes forward and drops what
    // comes too early.
    if (!m_streams->video.seek(seconds))
        return fail("the pictures cannot be sought");
    bool any = false;
    MovieFrame candidate;
    while (nextFrame(candidate)) {
        any = true;
        out = std::move(candidate);
        // The first picture not earlier than the wanted time is taken: at 25 a second, 0.5 gives
        // the one at 0.52, not 0.48. The tolerance lets a picture stored at 0.033 answer for
        // 0.0333.
        if (out.time + timeTolerance >= seconds)
            return true;
    }
    // The wanted time lies past the last picture. `out` holds that one, so the error left by the
    // failed `nextFrame` is cleared and the call succeeds.
    if (any) {
        m_error.clear();
        return true;
    }
    return false;
}

bool MovieFile::seekSound(double seconds)
{
    if (!m_streams || !m_streams->sound.present())
        return fail("no sound");
    return m_streams->sound.seek(seconds) || fail("the sound cannot be sought");
}

bool MovieFile::nextSound(std::vector<int16_t>& samples)
{
    if (!m_streams || !m_streams->sound.present())
        return fail("no sound");
    StreamReader& sound = m_streams->sound;
    if (!sound.next())
        return fail("no further sound");
    AVFrame* frame = sound.frame;
    // Set up from the first frame, whose format, rate and channels are known only once it is
    // decoded, and kept for the frames after it.
    if (!m_streams->resampler) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout source {};
        // Some files do not say how their channels are laid out; the usual layout for their number
        // is taken then, with at least one channel.
        if (ffmpeg().av_channel_layout_copy(&source, &frame->ch_layout) < 0 || source.nb_channels == 0)
            ffmpeg().av_channel_layout_default(&source, std::max(1, sound.codec->ch_layout.nb_channels));
        int made = ffmpeg().swr_alloc_set_opts2(&m_streams->resampler, &stereo, AV_SAMPLE_FMT_S16, soundRate, &source,
            AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        // A layout can own memory. The resampler has its own copy by now.
        ffmpeg().av_channel_layout_uninit(&source);
        if (made < 0 || ffmpeg().swr_init(m_streams->resampler) < 0) {
            // Leaves the pointer null, so a half-made resampler is not used by the next call.
            ffmpeg().swr_free(&m_streams->resampler);
            ffmpeg().av_frame_unref(frame);
            return fail("the sound cannot be converted");
        }
    }
    // An upper limit for what this frame can give, including samples the resampler still holds
    // from before.
    int room = ffmpeg().swr_get_out_samples(m_streams->resampler, frame->nb_samples);
    if (room <= 0) {
        ffmpeg().av_frame_unref(frame);
        // Success without new samples: the caller should go on asking until the result is false.
        return true;
    }
    // New samples go after those the caller already has.
    size_t start = samples.size();
    samples.resize(start + size_t(room) * soundChannels);
    // Taken after the resize, which may have moved the samples.
    auto* output = reinterpret_cast<uint8_t*>(samples.data() + start);
    int converted = ffmpeg().swr_convert(m_streams->resampler, &output, room, const_cast<const uint8_t**>(frame->extended_data),
        frame->nb_samples);
    ffmpeg().av_frame_unref(frame);
    // Cut back to what was really written: room for 1024 samples of which 1000 came leaves 1000
    // per channel. On an error the vector returns to its former length.
    samples.resize(start + size_t(std::max(0, converted)) * soundChannels);
    return converted >= 0 || fail("the sound cannot be converted");
}

} // namespace orvel
