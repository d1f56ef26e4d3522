/*
 * Prints each FreeImage message and adds it to the innermost capture alive on the calling thread.
 * Captures form a stack through m_outer, so a nested decode hears its own messages and the outer
 * one resumes afterwards.
 */
#include "media/FreeImageErrorHandler.h"

#include <algorithm>
#include <cstdio>

namespace orvel {

namespace {

// One pointer per thread, so captures need no lock.
thread_local FreeImageMessageCapture* threadCapture = nullptr;

} // namespace

void FreeImageErrorHandler(FREE_IMAGE_FORMAT fif, const char* message)
{
    // One write, so that the messages of decoders on several threads do not mix. The text
    // comes from the decoder and may hold "%": never a format.
    std::string line = "\nOrvel FreeImage Error *** ";
    const char* name = fif != FIF_UNKNOWN ? FreeImage_GetFormatFromFIF(fif) : nullptr;
    if (fif != FIF_UNKNOWN)
        line += std::string(name ? name : "") + " Format\n";
    line += message ? message : "";
    line += " ***\n";
    std::fputs(line.c_str(), stdout);
    // Empty messages are printed but not captured.
    if (threadCapture && message && *message)
        threadCapture->m_messages.push_back(name && *name ? std::string(name) + ": " + message : message);
}

FreeImageMessageCapture::FreeImageMessageCapture()
    : m_outer(threadCapture)
{
    threadCapture = this;
}

// Captures must end in the reverse order of their making, on the thread that made them, as scoped
// locals do.
FreeImageMessageCapture::~FreeImageMessageCapture() { threadCapture = m_outer; }

bool FreeImageMessageCapture::heard(const char* text) const
{
    for (const std::string& message : m_messages)
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

// A message is skipped when an equal one stands before it: "A", "B", "A" gives "A; B".
std::string FreeImageMessageCapture::said() const
{
    std::string text;
    for (size_t index = 0; index < m_messages.size(); ++index) {
        const std::string& message = m_messages[index];
        if (message.empty() || std::find(m_messages.begin(), m_messages.begin() + long(index), message)
                != m_messages.begin() + long(index))
            continue;
        if (!text.empty())
            text += "; ";
        text += message;
    }
    return text;
}

} // namespace orvel
