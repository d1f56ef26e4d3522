#include "media/FreeImageErrorHandler.h"

#include <cstdio>

namespace orvel {

namespace {

thread_local FreeImageMessageCapture* threadCapture = nullptr;

} // namespace

void FreeImageErrorHandler(FREE_IMAGE_FORMAT fif, const char* message)
{
    std::printf("\nOrvel FreeImage Error *** ");
    if (fif != FIF_UNKNOWN) {
        const char* name = FreeImage_GetFormatFromFIF(fif);
        std::printf("%s Format\n", name ? name : "");
    }
    // The text comes from the decoder and may hold "%": never a format.
    std::fputs(message ? message : "", stdout);
    std::printf(" ***\n");
    if (threadCapture && message)
        threadCapture->m_messages.emplace_back(message);
}

FreeImageMessageCapture::FreeImageMessageCapture()
    : m_outer(threadCapture)
{
    threadCapture = this;
}

FreeImageMessageCapture::~FreeImageMessageCapture() { threadCapture = m_outer; }

bool FreeImageMessageCapture::heard(const char* text) const
{
    for (const std::string& message : m_messages)
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace orvel
