#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace orvel {

// FFmpeg's functions that the movie code calls, taken from its libraries when a movie is first
// opened or written: linked into the program, their 50-odd libraries were loaded and relocated
// at every start (about a third of it) for the few runs that touch a movie.
//
// Libraries that cannot be loaded leave every function one that does nothing and fails (a
// negative error, a null result), so that the movie code reports a movie it cannot read;
// `loadProblem()` then tells why.
//
//     const FFmpegLibraries& av = FFmpegLibraries::get();
//     av.avformat_open_input(&format, url, nullptr, &options);
class FFmpegLibraries {
public:
    // Loaded on the first call, on whichever thread makes it.
    static const FFmpegLibraries& get();
    // Empty once the libraries are loaded; why they are not otherwise.
    const std::string& loadProblem() const { return m_problem; }

#define ORVEL_FFMPEG_FUNCTIONS(X)                                                                                       \
    X(av_audio_fifo_alloc) X(av_audio_fifo_free) X(av_audio_fifo_read) X(av_audio_fifo_size) X(av_audio_fifo_write)    \
    X(av_channel_layout_copy) X(av_channel_layout_default) X(av_channel_layout_uninit) X(av_d2q) X(av_dict_free)         \
    X(av_dict_set) X(av_display_rotation_get) X(av_find_best_stream) X(av_find_input_format) X(av_frame_alloc)           \
    X(av_frame_free) X(av_frame_get_buffer) X(av_frame_make_writable) X(av_frame_unref) X(av_freep) X(av_guess_format)    \
    X(av_image_check_size)                                                                                              \
    X(av_interleaved_write_frame) X(av_log_set_level) X(av_opt_set_double) X(av_packet_alloc) X(av_packet_free)          \
    X(av_packet_rescale_ts) X(av_packet_unref) X(av_pix_fmt_desc_get) X(av_read_frame)                                   \
    X(av_samples_alloc_array_and_samples) X(av_samples_set_silence) X(av_seek_frame) X(av_stream_get_side_data)          \
    X(av_write_trailer) X(avcodec_alloc_context3) X(avcodec_find_encoder_by_name) X(avcodec_flush_buffers)               \
    X(avcodec_free_context) X(avcodec_open2) X(avcodec_parameters_copy) X(avcodec_parameters_from_context)               \
    X(avcodec_parameters_to_context) X(avcodec_receive_frame) X(avcodec_receive_packet) X(avcodec_send_frame)            \
    X(avcodec_send_packet) X(avformat_alloc_output_context2) X(avformat_close_input) X(avformat_find_stream_info)        \
    X(avformat_free_context) X(avformat_new_stream) X(avformat_open_input) X(avformat_write_header) X(avio_closep)       \
    X(avio_open) X(swr_alloc_set_opts2) X(swr_convert) X(swr_free) X(swr_get_out_samples) X(swr_init)                    \
    X(sws_freeContext) X(sws_getCachedContext) X(sws_scale)

#define ORVEL_FFMPEG_POINTER(name) decltype(&::name) name;
    ORVEL_FFMPEG_FUNCTIONS(ORVEL_FFMPEG_POINTER)
#undef ORVEL_FFMPEG_POINTER

private:
    FFmpegLibraries();
    bool load();
    void useFailingFunctions();

    std::string m_problem;
};

inline const FFmpegLibraries& ffmpeg() { return FFmpegLibraries::get(); }

} // namespace orvel
