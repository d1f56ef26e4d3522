#pragma once

#include "core/Data.h"
#include "media/MediaAbstractOptions.h"

namespace orvel {

// The settings of one conversion format, kept as a dictionary ("classID" 'QTCO'). Settings
// bytes written on another system are kept unchanged but cannot be read here; `quality`
// is this system's own.
class QTMovieConvertOptions : public MediaAbstractOptions {
public:
    void assignFromDictionary(Dictionary*) override;
    Dictionary* asDictionary() override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;
    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("QTCO"); }

    Data codecSettings;
    // 0 to 1; below 0 the format's default.
    double quality { -1.0 };
    // The largest frame size (0: the format's), for formats that do not fix it.
    int maxWidth { 0 };
    int maxHeight { 0 };
};

} // namespace orvel
