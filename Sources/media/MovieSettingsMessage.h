#pragma once

#include "core/Message.h"
#include "core/String.h"
#include "media/MediaAbstractOptions.h"

namespace orvel {

// The settings a movie settings dialog was confirmed with, sent to the handler that opened it.
class MovieSettingsMessage : public Message {
public:
    static constexpr int messageID = -23;

    MovieSettingsMessage(String format, MediaAbstractOptions* options)
        : Message(messageID, nullptr)
        , format(std::move(format))
        , options(options)
    {
        if (options)
            options->retain();
    }
    ~MovieSettingsMessage() override
    {
        if (options)
            options->release();
    }

    String format;
    // Retained by the message; a receiver that keeps it retains it too.
    MediaAbstractOptions* options;
};

} // namespace orvel
