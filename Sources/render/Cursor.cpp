/*
 * Forwards cursor requests to a table of host functions; each entry is tested on its own, so a
 * host may install just some.
 */
#include "render/Cursor.h"

namespace orvel {

namespace {

CursorHost cursorHost;

} // namespace

void installCursorHost(const CursorHost& host)
{
    cursorHost = host;
}

void SetCursor(CursorType type)
{
    if (cursorHost.set)
        cursorHost.set(type);
}

void HideCursor()
{
    if (cursorHost.hide)
        cursorHost.hide();
}

void ShowCursor()
{
    if (cursorHost.show)
        cursorHost.show();
}

} // namespace orvel
