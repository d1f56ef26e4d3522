#pragma once

#include "core/String.h"
#include "platform/linux/MenuItem.h"

#include <set>
#include <vector>

namespace orvel {

class MediaAbstractOptions;
class MediaService;
class MessageHandler;
class RootView;
class Slider;
class TextField;

// What the converter dialog and the gallery model editor share of their output format
// controls: the format pop-ups' items, the movie format's service and settings, and the
// quality slider kept in step with its percent field.

// One item per image output format of the media server, ids from 0.
std::vector<MenuItem> imageFormatItems();
// The movie output formats, then the movie conversion formats (also put into
// `conversionFormats`), ids from 0; a name of both lists comes twice.
std::vector<MenuItem> movieFormatItems(std::set<String, StringLess>& conversionFormats);
// The service that writes movies in `format`; null when none does.
MediaService* movieFormatService(const String& format, bool conversion);
// Whether that service has settings for the format (the settings button is shown).
bool movieFormatHasSettings(const String& format, bool conversion);
// Asks the user for the format's settings, starting from `current` (may be null). The
// service's floating dialog answers `handler` later with a MovieSettingsMessage: then
// `answersLater` is set and null is returned. Otherwise the service's new settings (as its
// ask call gives them), or null when there are none or the user cancelled.
MediaAbstractOptions* askMovieFormatSettings(RootView* root, const String& format, bool conversion,
    MediaAbstractOptions* current, MessageHandler* handler, bool& answersLater);

// The field shows the slider's value as a whole percent; the slider takes the field's number
// as a percent (clamped by the slider). Neither reports.
void showQualityInField(Slider* quality, TextField* percent);
void takeQualityFromField(TextField* percent, Slider* quality);

} // namespace orvel
