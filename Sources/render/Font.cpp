#include "render/Font.h"

namespace orvel {

Font::~Font() = default;

} // namespace orvel
