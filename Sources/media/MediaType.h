#pragma once

namespace orvel {

// The kind of a media file, as the services classify it and the catalogues store it.
enum MediaType : int {
    MediaTypeMovie = 0, // also an image sequence
    MediaTypeSound = 1,
    MediaTypeImage = 2,
    // Also a service's answer for a file it does not take.
    MediaTypeUnknown = 3,
    MediaTypeNotImported = 4,
    MediaTypeDocument = 5,
};

// Where a media's loading stands.
enum MediaLoadState : int {
    MediaLoadFailed = 0,
    MediaLoaded = 1,
    MediaPreviewOnlyLoaded = 2,
    // A new media, and one sent to reload.
    MediaNotLoaded = 3,
};

// Bits of a media request. PreviewOnly, WantPreview and FileThumbnail are also remembered in
// each media's request flags.
enum MediaRequestFlag : int {
    // A full load is not asked for, and the request time is left alone.
    MediaRequestPreviewOnly = 1,
    // Never creates a media.
    MediaRequestLookupOnly = 2,
    MediaRequestRecheck = 4,
    // The request time is left alone.
    MediaRequestQuiet = 8,
    // A media in the not-loaded state that still wants its preview is never released.
    MediaRequestWantPreview = 16,
    // The file's embedded thumbnail is tried first when there is no preview yet.
    MediaRequestFileThumbnail = 32,
};

} // namespace orvel
