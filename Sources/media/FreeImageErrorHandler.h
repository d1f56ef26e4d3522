#pragma once

#include <FreeImage.h>
#include <string>
#include <vector>

namespace orvel {

// FreeImage's message callback: every message goes to standard output, framed as
// "Orvel FreeImage Error *** ", with the format's name when FreeImage names one. Installed with
// FreeImage_SetOutputMessage before every load and save.
void FreeImageErrorHandler(FREE_IMAGE_FORMAT fif, const char* message);

// Also keeps the messages FreeImage gives on this thread while it lives, so that a decode can
// tell what its decoder complained of. FreeImage calls the handler on the decoding thread.
class FreeImageMessageCapture {
public:
    FreeImageMessageCapture();
    ~FreeImageMessageCapture();

    FreeImageMessageCapture(const FreeImageMessageCapture&) = delete;
    FreeImageMessageCapture& operator=(const FreeImageMessageCapture&) = delete;

    bool heard(const char* text) const;

private:
    friend void FreeImageErrorHandler(FREE_IMAGE_FORMAT, const char*);

    std::vector<std::string> m_messages;
    FreeImageMessageCapture* m_outer;
};

} // namespace orvel
