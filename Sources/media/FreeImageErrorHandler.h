#pragma once

#include <FreeImage.h>
#include <string>
#include <vector>

namespace orvel {

// FreeImage's message callback: every message goes to standard output, framed as
// "Orvel FreeImage Error *** ", with the format's name when FreeImage names one, and to the
// decode of this thread that listens (FreeImageMessageCapture). Installed with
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
    // Every message heard, once each, in order, after the name of the format FreeImage gave it
    // for ("PCX: Invalid magic number"), separated by "; "; empty when none.
    std::string said() const;

private:
    friend void FreeImageErrorHandler(FREE_IMAGE_FORMAT, const char*);

    std::vector<std::string> m_messages;
    FreeImageMessageCapture* m_outer;
};

} // namespace orvel
