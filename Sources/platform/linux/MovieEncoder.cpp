/*
 * Encodes pictures into a temporary movie file and puts it in the target's place when it is
 * complete. `open` builds the chain of scaler target, encoder and muxer; `addFrame` scales a
 * picture, numbers it and passes it through; `addSound` merely notes what is wanted. `finish`
 * flushes the encoder, closes the file and either commits it or has `layInSound` make a second
 * file with sound. `m_output` is set exactly while a movie is under way: a failure inside the
 * chain goes through `fail`, which drops it, and later calls then return false.
 */
#include "platform/linux/MovieEncoder.h"

#include "core/SafeFileWriter.h"
#include "platform/linux/MovieFile.h"
#include "platform/linux/MovieSoundFeed.h"

#include "platform/linux/FFmpegLibraries.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace orvel {

namespace {

// "file:" keeps FFmpeg from reading a protocol into a path that holds a colon.
std::string fileURL(const std::string& path) { return "file:" + path; }

AVPixelFormat pictureFormatFor(const AVCodec* codec)
{
    // In order of preference, which counts before the order in which the encoder lists its
    // formats.
    static constexpr AVPixelFormat preferred[] = { AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_RGB24,
        AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV411P };
    // An encoder may state no formats at all; a list, when there is one, ends with
    // AV_PIX_FMT_NONE.
    if (!codec->pix_fmts)
        return AV_PIX_FMT_YUV420P;
    // Motion JPEG takes 4:2:0 in the full range only.
    if (codec->id == AV_CODEC_ID_MJPEG)
        return AV_PIX_FMT_YUVJ420P;
    for (AVPixelFormat wanted : preferred)
        for (const AVPixelFormat* offered = codec->pix_fmts; *offered != AV_PIX_FMT_NONE; ++offered)
            if (*offered == wanted)
                return wanted;
    return codec->pix_fmts[0];
}

bool halvesChroma(AVPixelFormat format)
{
    // The descriptor gives the chroma planes' size as shifts: 1 and 1 for 4:2:0, 1 and 0 for
    // 4:2:2, 0 and 0 for RGB.
    const AVPixFmtDescriptor* descriptor = ffmpeg().av_pix_fmt_desc_get(format);
    return descriptor && (descriptor->log2_chroma_w > 0 || descriptor->log2_chroma_h > 0);
}

// FFmpeg's rational of a frame rate, with the denominators the older encoders accept.
AVRational rateOf(double frameRate) { return ffmpeg().av_d2q(frameRate > 0 ? frameRate : 25.0, 65535); }

void applyQuality(AVCodecContext* codec, const MovieEncoding& encoding)
{
    // A bit rate wins over the quality, and a negative quality leaves the encoder's settings
    // alone.
    if (encoding.bitRate > 0) {
        codec->bit_rate = encoding.bitRate;
        return;
    }
    if (encoding.quality < 0)
        return;
    // For x264 the result is a rate factor where lower is better: quality 0 gives 35, quality 1
    // gives 11.
    double quality = std::clamp(encoding.quality, 0.0, 1.0);
    if (encoding.videoEncoder == "libx264") {
        // 0.5 gives x264's own default of 23.
        ffmpeg().av_opt_set_double(codec->priv_data, "crf", 35.0 - 24.0 * quality, 0);
        return;
    }
    // Other encoders get a fixed quantizer from 31 at quality 0 to 2 at quality 1, in FFmpeg's
    // lambda units: 0.5 gives 16.5, times 118 is 1947. The flag makes the encoder heed
    // `global_quality`.
    codec->flags |= AV_CODEC_FLAG_QSCALE;
    codec->global_quality = int(FF_QP2LAMBDA * (2.0 + (1.0 - quality) * 29.0));
}

} // namespace

struct MovieEncoder::Output {
    std::unique_ptr<SafeFileWriter> file;
    AVFormatContext* format { nullptr };
    AVCodecContext* video { nullptr };
    AVStream* stream { nullptr };
    AVFrame* picture { nullptr };
    AVPacket* packet { nullptr };
    SwsContext* scaler { nullptr };

    // Runs before the members are destroyed, so FFmpeg lets go of the temporary file before its
    // writer goes.
    ~Output() { close(); }
    void close()
    {
        // This call takes the pointer by value, so it is cleared by hand; the calls below clear
        // theirs. That makes a second `close`, from the destructor, harmless.
        ffmpeg().sws_freeContext(scaler);
        scaler = nullptr;
        ffmpeg().av_packet_free(&packet);
        ffmpeg().av_frame_free(&picture);
        ffmpeg().avcodec_free_context(&video);
        if (format) {
            // Freeing the format context does not close its file, so this has to come first. After
            // `finish` has closed it the pointer is null and nothing happens.
            ffmpeg().avio_closep(&format->pb);
            ffmpeg().avformat_free_context(format);
            format = nullptr;
        }
    }

    // Sends one picture (null flushes) and writes what the encoder gives back.
    bool encode(const AVFrame* frame)
    {
        if (ffmpeg().avcodec_send_frame(video, frame) < 0)
            return false;
        // Emptied after each picture, so the encoder has room for the next one. It may give no
        // packet for a picture it holds back, or several at once; after the flush the loop ends
        // with AVERROR_EOF.
        for (;;) {
            int received = ffmpeg().avcodec_receive_packet(video, packet);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0)
                return false;
            // The encoder counts in pictures, the muxer in a time base it may have chosen itself:
            // at 25 pictures a second and a stream time base of 1/12800, picture 3 becomes 1536.
            ffmpeg().av_packet_rescale_ts(packet, video->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The call takes over the packet's data and leaves the packet blank for the next
            // round.
            if (ffmpeg().av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }
};

MovieEncoder::MovieEncoder() = default;
MovieEncoder::~MovieEncoder() { abandon(); }

bool MovieEncoder::canEncode(const MovieEncoding& encoding)
{
    return ffmpeg().av_guess_format(encoding.container.c_str(), nullptr, nullptr)
        && ffmpeg().avcodec_find_encoder_by_name(encoding.videoEncoder.c_str())
        && (encoding.audioEncoder.empty() || ffmpeg().avcodec_find_encoder_by_name(encoding.audioEncoder.c_str()));
}

bool MovieEncoder::fail(const std::string& what)
{
    m_error = m_path + ": " + what;
    abandon();
    return false;
}

void MovieEncoder::abandon()
{
    if (m_output) {
        // FFmpeg's handle on the temporary file is closed before the file is given up.
        m_output->close();
        m_output->file->abandon();
        m_output.reset();
    }
    m_sounds.clear();
}

int MovieEncoder::width() const { return m_output ? m_output->video->width : 0; }
int MovieEncoder::height() const { return m_output ? m_output->video->height : 0; }
double MovieEncoder::frameRate() const { return m_output ? 1.0 / av_q2d(m_output->video->time_base) : 0.0; }

bool MovieEncoder::open(const std::string& path, const MovieEncoding& encoding)
{
    // A movie still under way on this object is dropped before the new one starts.
    abandon();
    ffmpeg().av_log_set_level(AV_LOG_QUIET);
    m_path = path;
    m_encoding = encoding;
    m_frameCount = 0;
    m_error.clear();
    auto output = std::make_unique<Output>();
    output->file = std::make_unique<SafeFileWriter>(path);
    // Handed over before the first step that can fail, so that `fail` finds everything made so far
    // and releases it.
    m_output = std::move(output);
    Output& out = *m_output;
    if (!ffmpeg().loadProblem().empty())
        return fail(ffmpeg().loadProblem());
    if (!out.file->open())
        return fail(out.file->error());
    const AVCodec* codec = ffmpeg().avcodec_find_encoder_by_name(encoding.videoEncoder.c_str());
    if (!codec)
        return fail("no encoder \"" + encoding.videoEncoder + "\"");
    if (ffmpeg().avformat_alloc_output_context2(&out.format, nullptr, encoding.container.c_str(), nullptr) < 0 || !out.format)
        return fail("no muxer \"" + encoding.container + "\"");
    out.video = ffmpeg().avcodec_alloc_context3(codec);
    out.packet = ffmpeg().av_packet_alloc();
    out.picture = ffmpeg().av_frame_alloc();
    out.stream = ffmpeg().avformat_new_stream(out.format, nullptr);
    if (!out.video || !out.packet || !out.picture || !out.stream)
        return fail("out of memory");

    AVPixelFormat pictureFormat = pictureFormatFor(codec);
    int width = encoding.width;
    int height = encoding.height;
    // Such pictures share one chroma sample between neighbours, so an odd side is cut: 641 x 481
    // becomes 640 x 480.
    if (halvesChroma(pictureFormat)) {
        width &= ~1;
        height &= ~1;
    }
    if (width < 2 || height < 2)
        return fail("a movie of " + std::to_string(encoding.width) + " x " + std::to_string(encoding.height)
            + " pixels cannot be written");
    // A rate that is not above 0 has become 25 here.
    AVRational rate = rateOf(encoding.frameRate);
    out.video->width = width;
    out.video->height = height;
    out.video->pix_fmt = pictureFormat;
    // One tick is one picture, which lets `addFrame` use the plain picture count as the timestamp.
    out.video->time_base = av_inv_q(rate);
    out.video->framerate = rate;
    out.video->sample_aspect_ratio = AVRational { 1, 1 };
    out.video->gop_size = std::max(1, encoding.keyFrameInterval);
    if (!encoding.frameReordering)
        out.video->max_b_frames = 0;
    // FFmpeg chooses the number of threads.
    out.video->thread_count = 0;
    applyQuality(out.video, encoding);
    // Containers of this kind want the codec's setup data in their header rather than in the
    // packets. The encoder reads the flag when it opens, so it is set before that.
    if (out.format->oformat->flags & AVFMT_GLOBALHEADER)
        out.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (ffmpeg().avcodec_open2(out.video, codec, nullptr) < 0)
        return fail("the encoder \"" + encoding.videoEncoder + "\" refuses " + std::to_string(width) + " x "
            + std::to_string(height) + " pixels at " + std::to_string(encoding.frameRate) + " frames per second");
    // No more than a wish: writing the header may replace it, hence the rescaling in `encode`.
    out.stream->time_base = out.video->time_base;
    out.stream->avg_frame_rate = rate;
    out.stream->sample_aspect_ratio = out.video->sample_aspect_ratio;
    // Taken after the encoder is open, because its setup data exist only from then on.
    if (ffmpeg().avcodec_parameters_from_context(out.stream->codecpar, out.video) < 0)
        return fail("the encoder's parameters cannot be had");
    if (ffmpeg().avio_open(&out.format->pb, fileURL(out.file->temporaryPath()).c_str(), AVIO_FLAG_WRITE) < 0)
        return fail("the temporary file cannot be written");
    if (ffmpeg().avformat_write_header(out.format, nullptr) < 0)
        return fail("the movie's header cannot be written");
    // The format and size must be in place before the buffer is asked for, as they decide how
    // large it is.
    out.picture->format = pictureFormat;
    out.picture->width = width;
    out.picture->height = height;
    if (ffmpeg().av_frame_get_buffer(out.picture, 0) < 0)
        return fail("out of memory");
    return true;
}

bool MovieEncoder::addFrame(const uint32_t* pixels, int width, int height, int stride)
{
    // Bad arguments are turned down without ending the movie; the next picture may still be added.
    if (!m_output || !pixels || width <= 0 || height <= 0 || stride < width)
        return false;
    AVFrame* source = ffmpeg().av_frame_alloc();
    if (!source)
        return false;
    // BGRA bytes are the native A, R, G, B word on a little-endian processor.
    source->format = AV_PIX_FMT_BGRA;
    source->width = width;
    source->height = height;
    // The caller's pixels are borrowed, not copied. The frame holds no buffer reference to them,
    // so freeing it leaves them alone.
    source->data[0] = reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(pixels));
    // Words to bytes: a stride of 640 words is 2560 bytes.
    source->linesize[0] = stride * 4;
    bool added = addFrame(source);
    ffmpeg().av_frame_free(&source);
    return added;
}

bool MovieEncoder::addFrame(const AVFrame* frame)
{
    if (!m_output || !frame || frame->width <= 0 || frame->height <= 0)
        return false;
    Output& out = *m_output;
    AVCodecContext* video = out.video;
    AVFrame* picture = out.picture;
    // The encoder may still hold the previous picture: writing goes to a buffer of its own.
    if (ffmpeg().av_frame_make_writable(picture) < 0)
        return fail("out of memory");
    // The same scaler comes back while the size and format of the pictures stay the same;
    // otherwise the old one is freed and another made, so pictures may change size within a movie.
    // The result must replace the stored pointer.
    out.scaler = ffmpeg().sws_getCachedContext(out.scaler, frame->width, frame->height, AVPixelFormat(frame->format),
        video->width, video->height, video->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!out.scaler)
        return fail("the pictures cannot be converted for the encoder");
    ffmpeg().sws_scale(out.scaler, frame->data, frame->linesize, 0, frame->height, picture->data, picture->linesize);
    picture->pts = m_frameCount;
    if (!out.encode(picture))
        return fail("the encoder refused a picture");
    // Counted only once the encoder has taken the picture, so the timestamps run without gaps.
    ++m_frameCount;
    return true;
}

void MovieEncoder::addSound(
    const std::string& path, double sourceStart, double duration, double destinationStart, int soundTrack, int movieTrack)
{
    // Without an open movie or a sound encoder the request is dropped silently. Negative starts
    // become 0; the duration is kept as given, since a negative one has a meaning.
    if (m_output && !m_encoding.audioEncoder.empty())
        m_sounds.push_back({ path, std::max(0.0, sourceStart), duration, std::max(0.0, destinationStart), soundTrack,
            std::max(0, movieTrack) });
}

int MovieEncoder::soundTracksTaken(const MovieEncoding& encoding)
{
    // FFmpeg's FLV and DV muxers refuse a second sound stream (DV takes one only at 50 Mbit/s).
    if (encoding.container == "flv" || encoding.container == "dv")
        return 1;
    return INT_MAX;
}

bool MovieEncoder::finish()
{
    if (!m_output)
        return false;
    Output& out = *m_output;
    // A null picture makes the encoder give out those it still holds, which must be written before
    // the trailer.
    if (!out.encode(nullptr))
        return fail("the encoder could not be flushed");
    // Closing writes out what is still buffered. It has to happen before the file is committed or
    // read back for the sound.
    if (ffmpeg().av_write_trailer(out.format) < 0 || ffmpeg().avio_closep(&out.format->pb) < 0)
        return fail("the movie could not be completed");
    // Files without sound add nothing; a movie without any keeps only its pictures.
    std::erase_if(m_sounds, [](const Sound& sound) {
        MovieFile file;
        return !file.open(sound.path, sound.soundTrack) || !file.info().hasSound;
    });
    if (!m_sounds.empty())
        return layInSound();
    if (!out.file->commit())
        return fail(out.file->error());
    m_output.reset();
    return true;
}

// The pictures were written alone; they are copied, with the sound encoded beside them,
// into a second temporary file, which takes the target's place.
bool MovieEncoder::layInSound()
{
    // Sorted by track number: tracks 0 and 3 become the first and second sound stream. Stretches
    // of one track keep the order in which they were added.
    std::map<int, std::vector<MovieSoundFeed::Stretch>> byTrack;
    for (const Sound& sound : m_sounds)
        byTrack[sound.movieTrack].push_back(
            { sound.path, sound.sourceStart, sound.duration, sound.destinationStart, sound.soundTrack });
    m_sounds.clear();
    std::vector<std::vector<MovieSoundFeed::Stretch>> tracks;
    for (auto& [number, stretches] : byTrack)
        tracks.push_back(std::move(stretches));
    SafeFileWriter combined(m_path);
    if (!combined.open())
        return fail(combined.error());
    std::string problem = MovieSoundFeed::remuxWithSound(fileURL(m_output->file->temporaryPath()),
        fileURL(combined.temporaryPath()), m_encoding, std::move(tracks));
    // An empty text means success.
    if (!problem.empty()) {
        combined.abandon();
        return fail(problem);
    }
    if (!combined.commit())
        return fail(combined.error());
    // The file with the pictures alone is given up only after the combined one has taken the
    // target's place.
    m_output->file->abandon();
    m_output.reset();
    return true;
}

} // namespace orvel
