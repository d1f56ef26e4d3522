#include "render/Cursor.h"

#include "platform/linux/OrvelCursor.h"

namespace orvel {

void SetCursor(CursorType type)
{
    switch (type) {
    case ArrowCursor:
        OrvelCursor::set(OrvelCursor::Arrow);
        break;
    case IBeamCursor:
        OrvelCursor::set(OrvelCursor::IBeam);
        break;
    case ResizeLeftRightCursor:
        OrvelCursor::set(OrvelCursor::ResizeLeftRight);
        break;
    case ResizeUpDownCursor:
        OrvelCursor::set(OrvelCursor::ResizeUpDown);
        break;
    }
}

void HideCursor()
{
    OrvelCursor::hide();
}

void ShowCursor()
{
    OrvelCursor::show();
}

} // namespace orvel
