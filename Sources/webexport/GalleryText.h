#pragma once

#include "core/String.h"

namespace orvel {

// The export's own messages to the user (its report) in the interface languages. "%1" and
// "%2" in a text stand for the arguments of `format`.
class GalleryText {
public:
    enum Message {
        Stopped,
        NotAGallery,
        FolderInUse,
        CannotMakeFolder,
        CannotWrite,
        PreviewFallback,
        MovieAsOriginal,
        ConversionFailed,
        CopyFailed,
        ReportTitle,
        MovieNote,
        NoLanguage,
        ModelsTitle,
        ModelsUnreadable,
        ModelsUnreadableNotMoved,
        ModelsNotSaved,
        LanguageNamesGalleryFolder,
        LanguagesShareFolder,
        PictureTooLarge,
        TemplateMissing,
        ConversionFailedBecause,
        NotPublished,
        AndMore,
        NoLongerThere,
    };

    static String text(Message message);
    static String format(Message message, const String& first, const String& second = String());
};

} // namespace orvel
