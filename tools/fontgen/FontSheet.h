#pragma once

#include "FontTable.h"

#include <string>
#include <vector>

namespace fontgen {

// A PNG showing both fonts as the program draws them: every glyph, sample lines on the dark and the light scheme,
// and an enlarged copy to judge single pixels.
bool writeFontSheet(const std::string& path, const std::vector<GlyphTable>& tables);

} // namespace fontgen
