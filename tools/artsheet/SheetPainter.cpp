/*
 * Keeps a cursor that lays blocks out in rows on a tall canvas. Callers get a position from
 * place() and then draw there with fill(), text() or image(), which do not move the cursor
 * themselves. The lowest point reached is tracked along the way, so that writePng() can cut off
 * the unused rest.
 */
#include "SheetPainter.h"

#include "PngWriter.h"

#include "core/String.h"
#include "render/Canvas.h"
#include "render/Font.h"

#include <algorithm>
#include <vector>

namespace artsheet {

using namespace orvel;

namespace {

// Over an opaque sheet: the colour channels only, so the sheet stays opaque.
constexpr uint32_t colourChannels = redChannelMask | greenChannelMask | blueChannelMask;

} // namespace

SheetPainter::SheetPainter(int32_t width, int32_t maxHeight, Color background)
    : m_width(width)
    , m_sheet(new Canvas)
{
    // Held until the destructor releases it. The full height is allocated up front and does not
    // grow.
    m_sheet->retain();
    m_sheet->setSize(width, maxHeight);
    m_sheet->clear(background);
}

SheetPainter::~SheetPainter()
{
    m_sheet->release();
}

void SheetPainter::heading(const Font& font, const String& line, Color color)
{
    newRow();
    text(font, margin, m_y + 4, line, color);
    // The heading moves the cursor itself and leaves the row height at zero, so a following
    // newRow() adds no further space.
    m_y += font.height() + 10;
    m_usedHeight = std::max(m_usedHeight, m_y);
}

void SheetPainter::place(int32_t width, int32_t height, int32_t& x, int32_t& y)
{
    // The first block of a row is not wrapped, so one wider than the sheet still gets a place. On
    // a sheet 820 wide the limit is 812: a block of 120 at x 700 would end at 820 and moves down.
    if (m_x > margin && m_x + width > m_width - margin)
        newRow();
    x = m_x;
    y = m_y;
    m_x += width + gap;
    m_rowHeight = std::max(m_rowHeight, height);
    m_usedHeight = std::max(m_usedHeight, m_y + height);
}

void SheetPainter::newRow()
{
    // A row without blocks takes no height, which makes repeated calls harmless.
    if (m_rowHeight > 0)
        m_y += m_rowHeight + gap;
    m_x = margin;
    m_rowHeight = 0;
}

void SheetPainter::fill(Rectangle rect, Color color)
{
    m_sheet->fill(color, &rect, BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha, colourChannels);
}

void SheetPainter::text(const Font& font, int32_t x, int32_t y, const String& line, Color color)
{
    Canvas glyphs;
    // Spare rows above and below leave room for glyphs that overshoot the line. The text is drawn
    // 2 pixels down and blended 2 pixels up, so the offsets cancel. An empty line still gets a
    // canvas 1 pixel wide.
    glyphs.setSize(std::max(1, font.stringWidth(line)), font.height() + 8);
    glyphs.clear(Color {});
    font.drawString(&glyphs, 0, 2, line, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    blend(glyphs, &color, x, y - 2, 1);
}

void SheetPainter::image(Canvas& canvas, int32_t x, int32_t y, int32_t zoom)
{
    blend(canvas, canvas.passColor, x, y, zoom);
    Canvas* pass = canvas.nextPassCanvas();
    while (pass) {
        blend(*pass, pass->passColor, x, y, zoom);
        // The successor is fetched before the current pass is released. The first canvas belongs
        // to the caller and is not released here.
        Canvas* next = pass->nextPassCanvas();
        pass->release();
        pass = next;
    }
}

void SheetPainter::blend(Canvas& source, const Color* tint, int32_t x, int32_t y, int32_t zoom)
{
    if (source.isEmpty())
        return;
    Canvas tinted(&source);
    if (tint)
        tinted.modulate(*tint);
    Rectangle whole { 0, 0, float(source.width()), float(source.height()) };
    Rectangle target { float(x), float(y), float(x + source.width() * zoom), float(y + source.height() * zoom) };
    m_sheet->draw(&tinted, whole, target, BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha, colourChannels);
}

bool SheetPainter::writePng(const std::string& path)
{
    newRow();
    int32_t height = std::min(m_sheet->height(), m_usedHeight + margin);
    const uint32_t* pixels = m_sheet->lockPixels(true);
    // The pixels are copied while the lock is held, since encoding happens after it is given up.
    std::vector<uint32_t> used(pixels, pixels + size_t(m_width) * size_t(height));
    m_sheet->unlockPixels();
    return art::writePng(path, m_width, height, used);
}

String utf8Text(const char* utf8)
{
    return String(utf8);
}

} // namespace artsheet
