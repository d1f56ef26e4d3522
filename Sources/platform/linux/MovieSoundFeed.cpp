/*
 * Lays stretches of sound files end to end on one timeline, encodes the result and writes it
 * beside the pictures of a movie that already exists, whose packets are copied without being
 * decoded. Data is pulled from the far end: the write loop asks a sound's encoder for a packet,
 * the encoder asks the feed for samples, and the feed opens and decodes the next file when it
 * needs one. The feed counts in sample frames at the fixed rate of `MovieFile`, and the encoder in
 * samples at its own rate. Failures come back as texts, an empty one meaning success.
 */
#include "platform/linux/MovieSoundFeed.h"

#include "platform/linux/MovieEncoder.h"

#include "platform/linux/FFmpegLibraries.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace orvel {

MovieSoundFeed::MovieSoundFeed(std::vector<Stretch> stretches)
    : m_stretches(std::move(stretches))
{
    // The feed moves forward through the list and never goes back, so the order must be by start.
    // Stretches with the same start keep the order they were given in.
    std::stable_sort(m_stretches.begin(), m_stretches.end(),
        [](const Stretch& a, const Stretch& b) { return a.destinationStart < b.destinationStart; });
}

// Uses up one stretch whether or not it opens, so a file that fails is passed over instead of
// being tried again. The caller must have checked that `m_next` is within the list.
bool MovieSoundFeed::openNext()
{
    const Stretch& stretch = m_stretches[m_next++];
    int64_t start = std::llround(stretch.destinationStart * MovieFile::soundRate);
    // Positions are sample frames, one value per channel: a start of 1.5 s is 66150, and a
    // duration of 2 s puts the end at 154350. A negative duration gives -1, which lets the stretch
    // run to the end of its file.
    m_stretchEnd = stretch.duration < 0 ? -1 : start + std::llround(stretch.duration * MovieFile::soundRate);
    // Where an earlier stretch ran past this start, the overlapped head is dropped so that the
    // rest stays in time: with a start of 44100 and a position of 66150, 22050 frames are skipped.
    m_skip = std::max<int64_t>(0, m_position - start);
    m_pending.clear();
    m_pendingRead = 0;
    // A file without sound adds nothing; the next stretch follows.
    m_open = m_file.open(stretch.path, stretch.soundTrack) && m_file.info().hasSound
        && (stretch.sourceStart <= 0 || m_file.seekSound(stretch.sourceStart));
    if (!m_open)
        m_file.close();
    return m_open;
}

// Appends up to `frames` frames, fewer when the stretches run out, and answers false when there
// was nothing to append. Each round of the loop either gives frames or changes one piece of state
// and looks again. `m_position` persists between calls, so a stretch may span many of them.
bool MovieSoundFeed::read(std::vector<int16_t>& samples, int frames)
{
    constexpr int channels = MovieFile::soundChannels;
    int given = 0;
    while (given < frames) {
        if (!m_open) {
            if (m_next >= m_stretches.size())
                break;
            // Rounded just as in `openNext`, so once the gap is filled the position equals the
            // start and nothing is skipped.
            int64_t start = std::llround(m_stretches[m_next].destinationStart * MovieFile::soundRate);
            if (m_position < start) {
                // With 4096 frames asked at position 0 and a start of 1000, this gives 1000 frames
                // of silence and leaves 3096 for the stretch. No silence follows the last stretch.
                int64_t silence = std::min<int64_t>(start - m_position, frames - given);
                samples.insert(samples.end(), size_t(silence) * channels, 0);
                m_position += silence;
                given += int(silence);
                continue;
            }
            openNext();
            continue;
        }
        // Also ends a stretch of no length, or one wholly covered by those before it, before
        // anything of it is decoded.
        if (m_stretchEnd >= 0 && m_position >= m_stretchEnd) {
            m_open = false;
            m_file.close();
            continue;
        }
        if (m_pendingRead >= m_pending.size()) {
            // `nextSound` appends, so the used samples must go first.
            m_pending.clear();
            m_pendingRead = 0;
            if (!m_file.nextSound(m_pending)) {
                // The end of the file and damaged data are treated alike: the timeline goes on
                // with the next stretch, after silence if that starts later.
                m_open = false;
                m_file.close();
            }
            continue;
        }
        int64_t available = int64_t(m_pending.size() - m_pendingRead) / channels;
        // The position stays put here, since it already lies past these frames. A skip of 1500
        // over decoded pieces of 1024 drops 1024, then 476.
        if (m_skip > 0) {
            int64_t skipped = std::min(available, m_skip);
            m_pendingRead += size_t(skipped) * channels;
            m_skip -= skipped;
            continue;
        }
        // Stays above zero, because a position at or past the stretch's end was dealt with above.
        int64_t wanted = frames - given;
        if (m_stretchEnd >= 0)
            wanted = std::min(wanted, m_stretchEnd - m_position);
        int64_t taken = std::min(available, wanted);
        auto from = m_pending.begin() + std::ptrdiff_t(m_pendingRead);
        samples.insert(samples.end(), from, from + std::ptrdiff_t(taken * channels));
        m_pendingRead += size_t(taken) * channels;
        m_position += taken;
        given += int(taken);
    }
    return given > 0;
}

namespace {

// An encoder without a list gets the wanted rate. Otherwise the list, ended by a zero, is searched
// for the smallest difference: for 44100 among 48000, 24000 and 16000 it is 48000. On a tie the
// earlier entry stays.
int closestRate(const AVCodec* codec, int wanted)
{
    if (!codec->supported_samplerates)
        return wanted;
    int best = codec->supported_samplerates[0];
    for (const int* rate = codec->supported_samplerates; *rate; ++rate)
        if (std::abs(*rate - wanted) < std::abs(best - wanted))
            best = *rate;
    return best;
}

// The sound encoder with what it needs from a resampler, a queue of whole encoder frames and
// the time stamps in samples.
struct SoundEncoder {
    AVCodecContext* codec { nullptr };
    SwrContext* resampler { nullptr };
    AVAudioFifo* queue { nullptr };
    AVFrame* frame { nullptr };
    // In samples per channel. This value stays for encoders that set no fixed size.
    int frameSize { 1024 };
    int64_t nextStamp { 0 };
    // Set once the feed has run dry; from then on a short frame may be sent.
    bool fed { false };
    // Set once the encoder was told that no more frames come, which must happen a single time.
    bool flushed { false };

    ~SoundEncoder()
    {
        ffmpeg().av_frame_free(&frame);
        if (queue)
            ffmpeg().av_audio_fifo_free(queue);
        ffmpeg().swr_free(&resampler);
        ffmpeg().avcodec_free_context(&codec);
    }

    // Answers an empty text on success. After a failure the members made so far stay set, and the
    // destructor frees them.
    std::string open(const MovieEncoding& encoding, bool globalHeader)
    {
        const AVCodec* encoder = ffmpeg().avcodec_find_encoder_by_name(encoding.audioEncoder.c_str());
        if (!encoder)
            return "no sound encoder \"" + encoding.audioEncoder + "\"";
        codec = ffmpeg().avcodec_alloc_context3(encoder);
        frame = ffmpeg().av_frame_alloc();
        if (!codec || !frame)
            return "out of memory";
        codec->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        codec->sample_rate = closestRate(encoder, encoding.soundRate);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        ffmpeg().av_channel_layout_copy(&codec->ch_layout, &stereo);
        codec->bit_rate = encoding.soundBitRate;
        // One tick per sample, which is what lets `nextStamp` serve directly as a frame's time
        // stamp.
        codec->time_base = AVRational { 1, codec->sample_rate };
        // Some containers keep the codec's setup data in their own header instead of in the
        // packets. The flag has an effect only if set before the encoder is opened.
        if (globalHeader)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (ffmpeg().avcodec_open2(codec, encoder, nullptr) < 0)
            return "the sound encoder \"" + encoding.audioEncoder + "\" cannot be opened";
        // The encoder fills in its frame size while opening, so it cannot be read earlier.
        if (codec->frame_size > 0 && !(encoder->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
            frameSize = codec->frame_size;
        if (ffmpeg().swr_alloc_set_opts2(&resampler, &codec->ch_layout, codec->sample_fmt, codec->sample_rate, &stereo,
                AV_SAMPLE_FMT_S16, MovieFile::soundRate, 0, nullptr) < 0
            || ffmpeg().swr_init(resampler) < 0)
            return "the sound cannot be converted for its encoder";
        // Room for four frames to start with; the queue grows when more is written.
        queue = ffmpeg().av_audio_fifo_alloc(codec->sample_fmt, codec->ch_layout.nb_channels, frameSize * 4);
        return queue ? std::string() : "out of memory";
    }

    // Converts `count` frames to the encoder's format and rate and queues them. Null `samples`
    // with a count of 0 drains what the resampler kept back.
    bool queueSamples(const int16_t* samples, int count)
    {
        // An upper bound that includes samples held from earlier calls, so the conversion below
        // cannot overrun its buffer.
        int room = ffmpeg().swr_get_out_samples(resampler, count);
        if (room <= 0)
            return true;
        uint8_t** planes = nullptr;
        if (ffmpeg().av_samples_alloc_array_and_samples(&planes, nullptr, codec->ch_layout.nb_channels, room, codec->sample_fmt, 0)
            < 0)
            return false;
        const auto* input = reinterpret_cast<const uint8_t*>(samples);
        int converted = ffmpeg().swr_convert(resampler, planes, room, samples ? &input : nullptr, count);
        bool queued = converted < 0 ? false
                                    : ffmpeg().av_audio_fifo_write(queue, reinterpret_cast<void**>(planes), converted) == converted;
        // The samples of all planes are one block that starts at the first plane; it goes before
        // the array that holds its address.
        ffmpeg().av_freep(&planes[0]);
        ffmpeg().av_freep(&planes);
        return queued;
    }

    // Takes `samples` from the queue, at most `frameSize`, and sends them as one full frame. With
    // 300 left and a frame size of 1024, the last 724 are silence.
    bool sendFrame(int samples)
    {
        // The encoder may still hold the previous buffer, so it is let go and a new one is
        // allocated for each frame.
        ffmpeg().av_frame_unref(frame);
        frame->nb_samples = frameSize;
        frame->format = codec->sample_fmt;
        frame->sample_rate = codec->sample_rate;
        if (ffmpeg().av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout) < 0 || ffmpeg().av_frame_get_buffer(frame, 0) < 0)
            return false;
        // A short last frame is padded with silence: not every encoder takes one.
        ffmpeg().av_samples_set_silence(frame->data, 0, frameSize, codec->ch_layout.nb_channels, codec->sample_fmt);
        if (ffmpeg().av_audio_fifo_read(queue, reinterpret_cast<void**>(frame->data), samples) != samples)
            return false;
        frame->pts = nextStamp;
        // Moves on by the whole frame, padding included: 0, 1024, 2048 for frames of 1024.
        nextStamp += frameSize;
        return ffmpeg().avcodec_send_frame(codec, frame) >= 0;
    }

    // The next encoded packet, its time stamps in samples; false at the end or on failure.
    bool next(MovieSoundFeed& feed, AVPacket* packet)
    {
        std::vector<int16_t> samples;
        for (;;) {
            // Packets already finished are fetched before more sound is fed; EAGAIN is the encoder
            // asking for another frame.
            int received = ffmpeg().avcodec_receive_packet(codec, packet);
            if (received == 0)
                return true;
            if (received != AVERROR(EAGAIN) || flushed)
                return false;
            // One read may not fill a frame, as the resampler holds samples back and a feed near
            // its end gives fewer.
            while (!fed && ffmpeg().av_audio_fifo_size(queue) < frameSize) {
                samples.clear();
                if (feed.read(samples, 4096)) {
                    if (!queueSamples(samples.data(), int(samples.size() / MovieFile::soundChannels)))
                        return false;
                } else {
                    fed = true;
                    // What the resampler still holds.
                    if (!queueSamples(nullptr, 0))
                        return false;
                }
            }
            int queued = ffmpeg().av_audio_fifo_size(queue);
            if (queued > 0) {
                if (!sendFrame(std::min(queued, frameSize)))
                    return false;
            } else {
                // The null frame starts the draining; the following rounds collect the packets the
                // encoder still held.
                flushed = true;
                ffmpeg().avcodec_send_frame(codec, nullptr);
            }
        }
    }
};

double secondsOf(const AVPacket* packet, AVRational timeBase)
{
    // Packets are written in decoding order, and with reordered pictures the presentation stamps
    // jump back and forth, so the decoding stamp is preferred. A stamp of 500 at 1/1000 is 0.5 s;
    // a packet with neither stamp counts as 0.
    int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    return stamp == AV_NOPTS_VALUE ? 0.0 : double(stamp) * av_q2d(timeBase);
}

// One sound stream of the written movie: its stretches, their encoder and the packet that
// waits for its turn.
struct SoundTrack {
    std::unique_ptr<MovieSoundFeed> feed;
    SoundEncoder encoder;
    AVStream* stream { nullptr };
    AVPacket* packet { nullptr };
    // True while `packet` holds an encoded packet that is not yet written.
    bool pending { false };

    ~SoundTrack() { ffmpeg().av_packet_free(&packet); }

    // Adds a stream to `output`, so it must run before the container's header is written.
    std::string open(AVFormatContext* output, const MovieEncoding& encoding, std::vector<MovieSoundFeed::Stretch> stretches)
    {
        stream = ffmpeg().avformat_new_stream(output, nullptr);
        packet = ffmpeg().av_packet_alloc();
        if (!stream || !packet)
            return "out of memory";
        std::string problem = encoder.open(encoding, output->oformat->flags & AVFMT_GLOBALHEADER);
        if (!problem.empty())
            return problem;
        // Copied after the encoder is open, since its setup data exists only then.
        if (ffmpeg().avcodec_parameters_from_context(stream->codecpar, encoder.codec) < 0)
            return "the sound encoder's parameters cannot be had";
        stream->time_base = encoder.codec->time_base;
        feed = std::make_unique<MovieSoundFeed>(std::move(stretches));
        return {};
    }

    // In the encoder's time base, which the packet keeps until it is rescaled for writing.
    double seconds() const { return secondsOf(packet, encoder.codec->time_base); }
};

// Owns both containers and the picture packet, so each early return releases them.
struct Remux {
    AVFormatContext* input { nullptr };
    AVFormatContext* output { nullptr };
    AVPacket* picture { nullptr };
    ~Remux()
    {
        ffmpeg().av_packet_free(&picture);
        ffmpeg().avformat_close_input(&input);
        if (output) {
            // Must come before the context that holds the pointer is freed. After a completed
            // movie the pointer is already null and this does nothing.
            ffmpeg().avio_closep(&output->pb);
            ffmpeg().avformat_free_context(output);
        }
    }
};

} // namespace

// Writes the pictures of `videoURL` and one sound stream for each entry of `tracks` into
// `outputURL`.
std::string MovieSoundFeed::remuxWithSound(const std::string& videoURL, const std::string& outputURL,
    const MovieEncoding& encoding, std::vector<std::vector<Stretch>> tracks)
{
    Remux remux;
    if (ffmpeg().avformat_open_input(&remux.input, videoURL.c_str(), nullptr, nullptr) < 0
        || ffmpeg().avformat_find_stream_info(remux.input, nullptr) < 0)
        return "the written pictures cannot be read back";
    int videoIndex = ffmpeg().av_find_best_stream(remux.input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0)
        return "the written pictures cannot be read back";
    AVStream* videoIn = remux.input->streams[videoIndex];
    if (ffmpeg().avformat_alloc_output_context2(&remux.output, nullptr, encoding.container.c_str(), nullptr) < 0)
        return "no muxer \"" + encoding.container + "\"";
    AVStream* videoOut = ffmpeg().avformat_new_stream(remux.output, nullptr);
    remux.picture = ffmpeg().av_packet_alloc();
    if (!videoOut || !remux.picture || ffmpeg().avcodec_parameters_copy(videoOut->codecpar, videoIn->codecpar) < 0)
        return "out of memory";
    // The tag belongs to the input's container; zero lets the muxer choose one that fits its own.
    videoOut->codecpar->codec_tag = 0;
    videoOut->time_base = videoIn->time_base;
    videoOut->avg_frame_rate = videoIn->avg_frame_rate;
    videoOut->sample_aspect_ratio = videoIn->sample_aspect_ratio;

    // Made at full size at once, because a `SoundTrack` can be neither copied nor moved.
    std::vector<SoundTrack> sounds(tracks.size());
    for (size_t track = 0; track < tracks.size(); ++track) {
        std::string problem = sounds[track].open(remux.output, encoding, std::move(tracks[track]));
        if (!problem.empty())
            return problem;
    }
    if (ffmpeg().avio_open(&remux.output->pb, outputURL.c_str(), AVIO_FLAG_WRITE) < 0)
        return "the temporary file cannot be written";
    // All streams must exist by now. The muxer may replace their time bases here, which is why
    // packets are rescaled when they are written.
    if (ffmpeg().avformat_write_header(remux.output, nullptr) < 0)
        return "the movie's header cannot be written";

    // Passes over packets of other streams, releasing each before the next read. False means the
    // end of the input or a failed read.
    auto readPicture = [&] {
        while (ffmpeg().av_read_frame(remux.input, remux.picture) >= 0) {
            if (remux.picture->stream_index == videoIndex)
                return true;
            ffmpeg().av_packet_unref(remux.picture);
        }
        return false;
    };
    bool havePicture = readPicture();
    // The merge compares one waiting packet from each stream, so each needs its first one before
    // the loop starts.
    for (SoundTrack& sound : sounds)
        sound.pending = sound.encoder.next(*sound.feed, sound.packet);
    for (;;) {
        // The earliest packet goes first: the picture's, or the sound's of the earliest track.
        SoundTrack* earliest = nullptr;
        for (SoundTrack& sound : sounds)
            if (sound.pending && (!earliest || sound.seconds() < earliest->seconds()))
                earliest = &sound;
        // With a picture at 0.04 s and sounds at 0.023 and 0.046 s, the first sound goes, then the
        // picture, then the second sound. A picture wins a tie.
        bool takePicture = havePicture && (!earliest || secondsOf(remux.picture, videoIn->time_base) <= earliest->seconds());
        if (!takePicture && !earliest)
            break;
        AVPacket* packet = takePicture ? remux.picture : earliest->packet;
        if (takePicture) {
            ffmpeg().av_packet_rescale_ts(packet, videoIn->time_base, videoOut->time_base);
            packet->stream_index = videoOut->index;
        } else {
            ffmpeg().av_packet_rescale_ts(packet, earliest->encoder.codec->time_base, earliest->stream->time_base);
            packet->stream_index = earliest->stream->index;
        }
        // The byte position in the input means nothing in the new file.
        packet->pos = -1;
        // Takes over the packet's data and leaves the packet blank, so it can be filled again
        // without being released.
        if (ffmpeg().av_interleaved_write_frame(remux.output, packet) < 0)
            return "the movie could not be written";
        // Only the stream just written needs a new packet; the others still have theirs waiting.
        if (takePicture)
            havePicture = readPicture();
        else
            earliest->pending = earliest->encoder.next(*earliest->feed, earliest->packet);
    }
    // Closing flushes the last buffered bytes, so its result counts as much as the trailer's.
    if (ffmpeg().av_write_trailer(remux.output) < 0 || ffmpeg().avio_closep(&remux.output->pb) < 0)
        return "the movie could not be completed";
    return {};
}

} // namespace orvel
