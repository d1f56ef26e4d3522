// Gives the renderer, which knows nothing of the host, the system's fonts and mouse cursors.
// Installed when the libraries load.

#include "platform/linux/OrvelCursor.h"
#include "platform/linux/SystemGlyph.h"
#include "render/Cursor.h"
#include "render/UnicharToCanvas.h"

#include <utility>

namespace orvel {

namespace {

bool renderSystemGlyph(uint16_t character, int size, GlyphCoverage& glyph)
{
    SystemGlyph system;
    if (!SystemGlyph::render(character, size, system))
        return false;
    glyph.width = system.width;
    glyph.height = system.height;
    glyph.coverage = std::move(system.coverage);
    return true;
}

// The renderer's cursor types are the host's shapes, value for value.
static_assert(int(ArrowCursor) == OrvelCursor::Arrow && int(IBeamCursor) == OrvelCursor::IBeam
    && int(ResizeLeftRightCursor) == OrvelCursor::ResizeLeftRight && int(ResizeUpDownCursor) == OrvelCursor::ResizeUpDown);
CursorHost systemCursors()
{
    CursorHost host;
    host.set = [](CursorType type) { OrvelCursor::set(int(type)); };
    host.hide = [] { OrvelCursor::hide(); };
    host.show = [] { OrvelCursor::show(); };
    return host;
}

const bool installed = [] {
    installGlyphRenderer(renderSystemGlyph);
    installCursorHost(systemCursors());
    return true;
}();

} // namespace

} // namespace orvel
