/*
 * Copies a canvas's pixels into OpenGL textures and draws them as textured quads. The first upload
 * fixes the size, the kind of texture and the tile grid; later uploads only replace the contents
 * of the same textures, so both must follow the same layout. Callers bring the textures up to date
 * with prepare before drawing, since drawing itself does not look at the update flag. Uploading
 * and drawing expect a usable GL context, while destruction locks the owning one itself. Drawing
 * goes to a plain path for tiles or to one for single textures that also handles orientation,
 * rotation and corner colours.
 */
#include "render/GLCanvas.h"

#include "render/Canvas.h"
#include "render/GLFunctions.h"
#include "render/RenderContext.h"

#include <GL/glext.h>
#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// An upper bound on the tile limit, even where the context allows larger textures.
constexpr int maxTileSide = 1024;

// Canvas words are alpha<<24 | red<<16 | green<<8 | blue: in memory on this host the bytes
// blue, green, red, alpha, which GL reads without conversion in this format.
constexpr GLenum pixelFormat = GL_BGRA;
constexpr GLenum pixelType = GL_UNSIGNED_INT_8_8_8_8_REV;

// Screen corners of the quad for each orientation (y down): which of the vertices V0 to V3,
// textured with the image's bottom-left, bottom-right, top-right and top-left corners, lies at
// the far x (X) and the far y (Y) edge, and which corner colour it takes.
struct QuadVertex {
    bool farX;
    bool farY;
    int colorIndex;
};

// The row is the SimpleRenderTransform value. In row 1 the image's bottom-left corner goes to the
// screen's top-left and its top-left to the top-right, a clockwise quarter turn. Rows 0 to 3 are
// the four turns, with colours staying at their screen corners (0 top left, then clockwise); rows
// 4 to 7 mirror the image.
constexpr QuadVertex orientationVertices[8][4] = {
    { { false, true, 3 }, { true, true, 2 }, { true, false, 1 }, { false, false, 0 } },
    { { false, false, 0 }, { false, true, 3 }, { true, true, 2 }, { true, false, 1 } },
    { { true, false, 1 }, { false, false, 0 }, { false, true, 3 }, { true, true, 2 } },
    { { true, true, 2 }, { true, false, 1 }, { false, false, 0 }, { false, true, 3 } },
    { { true, true, 3 }, { false, true, 2 }, { false, false, 1 }, { true, false, 0 } },
    { { false, false, 3 }, { true, false, 2 }, { true, true, 1 }, { false, true, 0 } },
    { { true, false, 2 }, { true, true, 1 }, { false, true, 0 }, { false, false, 3 } },
    { { false, true, 2 }, { false, false, 1 }, { true, false, 0 }, { true, true, 3 } },
};

bool isPowerOfTwo(int n)
{
    // The first test is needed because 0 would equal its own result of 0. 64 gives 64 and passes;
    // 96 gives 64 and fails.
    return n > 0 && GLCanvas::highestPowerOfTwo(n) == n;
}

// A second colour whose three colour channels are all negative adds nothing at all: colour
// sum stays off.
bool wantsColorSum(const Color* adds, bool perCorner)
{
    return perCorner || adds[0].red >= 0 || adds[0].green >= 0 || adds[0].blue >= 0;
}

} // namespace

int GLCanvas::highestPowerOfTwo(int n)
{
    // Starting at bit 30 keeps the shift clear of the sign bit of a 32-bit int. The first bit
    // found is the answer: 700 gives 512.
    for (int bit = 30; bit >= 0; --bit) {
        if (n & (1 << bit))
            return 1 << bit;
    }
    return 0;
}

GLCanvas::GLCanvas(Canvas* canvas, RenderContext* context)
    : Representation(context, canvas->representationSource())
    , m_canvas(canvas)
    , m_owner(context)
{
    // When the canvas has no pixels or an empty size here, the kind stays Empty, and prepare and
    // draw then return at once.
    upload(true);
}

GLCanvas::~GLCanvas()
{
    // Textures can only be deleted with their context current, and a destructor may run outside
    // any drawing, so it takes the lock itself.
    m_owner->lock();
    // Drawing that still reads the textures must be done before they go.
    gl.finish();
    if (m_kind == Tiled)
        gl.deleteTextures(m_textureCount, m_tiles.get());
    else if (m_kind != Empty)
        gl.deleteTextures(1, &m_texture);
    m_owner->unlock();
}

void GLCanvas::prepare()
{
    if (m_kind == Empty || !needsUpdate)
        return;
    upload(false);
    needsUpdate = false;
}

void GLCanvas::upload(bool create)
{
    // The pixel lock keeps a producer thread from changing the pixels while GL reads them.
    const uint32_t* pixels = m_canvas->lockPixels(true);
    // The size is read only once because texSubImage2D can't resize a texture: updates must send
    // the dimensions the textures were allocated with.
    if (create) {
        m_width = m_canvas->width();
        m_height = m_canvas->height();
    }
    if (pixels && m_width > 0 && m_height > 0) {
        if (create)
            m_tileLimit = std::min(m_owner->maxPO2TextureSize(), maxTileSide);
        // A side equal to the limit already counts as tiled: with a limit of 1024, a 1024 x 1024
        // canvas becomes a grid of one tile. Updates go by the stored kind, so they reach the
        // textures that were created.
        bool tiled = create ? (m_width >= m_tileLimit || m_height >= m_tileLimit) : m_kind == Tiled;
        if (tiled)
            prepareTiledTexture(pixels, m_width, m_height, m_tileLimit, create);
        else
            prepareRectTexture(pixels, m_width, m_height, create);
        ++m_uploadCount;
    }
    m_canvas->unlockPixels();
}

void GLCanvas::prepareRectTexture(const uint32_t* pixels, int width, int height, bool create)
{
    if (create) {
        // 256 x 64 becomes a 2D texture and 300 x 64 a rectangle texture. The target chosen here
        // also decides the texture coordinates when drawing: 0 to 1 for 2D, pixels for rectangles.
        bool powerOfTwo = isPowerOfTwo(width) && isPowerOfTwo(height);
        m_kind = powerOfTwo ? PowerOfTwoTexture : RectangleTexture;
        m_target = powerOfTwo ? GL_TEXTURE_2D : GL_TEXTURE_RECTANGLE_ARB;
        m_textureCount = 1;
        gl.genTextures(1, &m_texture);
    }
    gl.bindTexture(m_target, m_texture);
    // Zero means that rows follow each other without a gap, at the width being uploaded.
    gl.pixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (create)
        gl.texImage2D(m_target, 0, GL_RGBA, width, height, 0, pixelFormat, pixelType, pixels);
    else
        gl.texSubImage2D(m_target, 0, 0, 0, width, height, pixelFormat, pixelType, pixels);
}

void GLCanvas::prepareTiledTexture(const uint32_t* pixels, int width, int height, int tileLimit, bool create)
{
    if (create) {
        m_kind = Tiled;
        // For 1500 x 600 and a limit of 1024 the tiles are 1024 x 512. The divisions give one full
        // column and one full row, and the rests add a second of each, 476 wide and 88 high, so
        // four textures are made. A rest becomes a rectangle even when it happens to be a power of
        // two.
        m_tileWidth = width >= tileLimit ? tileLimit : highestPowerOfTwo(width);
        m_tileHeight = height >= tileLimit ? tileLimit : highestPowerOfTwo(height);
        m_columns = width / m_tileWidth;
        m_rows = height / m_tileHeight;
        if (width == m_columns * m_tileWidth) {
            m_lastColumnWidth = m_tileWidth;
            m_lastColumnTarget = GL_TEXTURE_2D;
        } else {
            ++m_columns;
            m_lastColumnWidth = width - (m_columns - 1) * m_tileWidth;
            m_lastColumnTarget = GL_TEXTURE_RECTANGLE_ARB;
        }
        if (height == m_rows * m_tileHeight) {
            m_lastRowHeight = m_tileHeight;
            m_lastRowTarget = GL_TEXTURE_2D;
        } else {
            ++m_rows;
            m_lastRowHeight = height - (m_rows - 1) * m_tileHeight;
            m_lastRowTarget = GL_TEXTURE_RECTANGLE_ARB;
        }
        m_textureCount = m_columns * m_rows;
        m_tiles = std::make_unique<GLuint[]>(m_textureCount);
        gl.genTextures(m_textureCount, m_tiles.get());
    }
    // A tile is narrower than the canvas in a grid of several columns, so GL must step a whole
    // canvas row to reach the tile's next row.
    gl.pixelStorei(GL_UNPACK_ROW_LENGTH, width);
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            Tile tile = tileAt(column, row);
            // In the 1500 x 600 example, tile (1, 1) starts at word 1024 + 512 x 1500 = 769024.
            // The casts to size_t make the products wider than int where size_t is.
            const uint32_t* data = pixels + size_t(column) * m_tileWidth + size_t(row) * m_tileHeight * width;
            gl.bindTexture(tile.target, m_tiles[row * m_columns + column]);
            if (create)
                gl.texImage2D(tile.target, 0, GL_RGBA, tile.width, tile.height, 0, pixelFormat, pixelType, data);
            else
                gl.texSubImage2D(tile.target, 0, 0, 0, tile.width, tile.height, pixelFormat, pixelType, data);
        }
    }
    // The row length is context state, not part of a texture; left set, it would skew later
    // uploads that rely on tightly packed rows.
    gl.pixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

GLCanvas::Tile GLCanvas::tileAt(int column, int row) const
{
    bool lastColumn = column == m_columns - 1;
    bool lastRow = row == m_rows - 1;
    Tile tile { lastColumn ? m_lastColumnWidth : m_tileWidth, lastRow ? m_lastRowHeight : m_tileHeight, GL_TEXTURE_2D };
    // The corner tile takes both rests, so one odd side is enough to make it a rectangle: a
    // full-width last column over a last row 88 high still needs one.
    if (lastColumn && lastRow) {
        bool rectangle = m_lastColumnTarget == GL_TEXTURE_RECTANGLE_ARB || m_lastRowTarget == GL_TEXTURE_RECTANGLE_ARB;
        tile.target = rectangle ? GL_TEXTURE_RECTANGLE_ARB : GL_TEXTURE_2D;
    } else if (lastColumn) {
        tile.target = m_lastColumnTarget;
    } else if (lastRow) {
        tile.target = m_lastRowTarget;
    }
    return tile;
}

// Acts on the texture bound to target, so it must follow the bind. Only level 0 is uploaded, and a
// 2D texture's default minifying filter expects mipmaps; without a filter set here the texture
// would be incomplete. Clamping keeps linear filtering from blending in the opposite edge, and
// rectangle textures don't support repeating.
void GLCanvas::setFilters(GLenum target, bool nearest) const
{
    GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    gl.texParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    gl.texParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
    gl.texParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.texParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void GLCanvas::draw(RenderContext* rc, float x, float y, float z, float width, float height, const Color* tints,
    const Color* adds, bool perCorner, SimpleRenderTransform transform, float centerX, float centerY, float angle,
    bool nearest)
{
    if (m_kind == Empty)
        return;
    // The secondary colour is added after texturing only while colour sum is enabled. It is
    // switched off again below so that later draws don't inherit it.
    bool colorSum = wantsColorSum(adds, perCorner);
    if (colorSum)
        gl.enable(GL_COLOR_SUM);
    if (m_kind == Tiled) {
        gl.color4f(tints[0].red, tints[0].green, tints[0].blue, tints[0].alpha);
        gl.secondaryColor3f(adds[0].red, adds[0].green, adds[0].blue);
        drawTiles(rc, x, y, z, width, height, nearest);
    } else {
        drawSingle(rc, x, y, z, width, height, tints, adds, perCorner, transform, centerX, centerY, angle, nearest);
    }
    if (colorSum)
        gl.disable(GL_COLOR_SUM);
}

// Tiles are drawn upright and unturned: the orientation, the rotation and per-corner colours
// apply to single textures only.
void GLCanvas::drawTiles(RenderContext* rc, float x, float y, float z, float width, float height, bool nearest)
{
    // Tiles are placed by canvas pixels times this scale, so neighbours meet at a shared edge. A
    // canvas 1500 wide drawn 750 wide has scale 0.5: column 0 covers x to x + 512 and column 1 x +
    // 512 to x + 750.
    float scaleX = width / float(m_width);
    float scaleY = height / float(m_height);
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            Tile tile = tileAt(column, row);
            // Enabled and disabled for each tile because the grid can mix targets, and an enabled
            // rectangle target takes precedence over the 2D one: left on, it would hide the next
            // full tile.
            gl.enable(tile.target);
            gl.bindTexture(tile.target, m_tiles[row * m_columns + column]);
            setFilters(tile.target, nearest);
            bool rectangle = tile.target == GL_TEXTURE_RECTANGLE_ARB;
            float tw = rectangle ? float(tile.width) : 1.0f;
            float th = rectangle ? float(tile.height) : 1.0f;
            float x0 = x + float(column * m_tileWidth) * scaleX;
            float x1 = x0 + float(tile.width) * scaleX;
            float y0 = y + float(row * m_tileHeight) * scaleY;
            float y1 = y0 + float(tile.height) * scaleY;
            float top = rc->isYDown() ? 0.0f : th;
            float bottom = rc->isYDown() ? th : 0.0f;
            gl.begin(GL_QUADS);
            gl.texCoord2f(0, top);
            gl.vertex3f(x0, y0, z);
            gl.texCoord2f(tw, top);
            gl.vertex3f(x1, y0, z);
            gl.texCoord2f(tw, bottom);
            gl.vertex3f(x1, y1, z);
            gl.texCoord2f(0, bottom);
            gl.vertex3f(x0, y1, z);
            gl.end();
            gl.disable(tile.target);
        }
    }
}

void GLCanvas::drawSingle(RenderContext*, float x, float y, float z, float width, float height,
    const Color* tints, const Color* adds, bool perCorner, SimpleRenderTransform transform, float centerX,
    float centerY, float angle, bool nearest)
{
    gl.enable(m_target);
    gl.bindTexture(m_target, m_texture);
    // One colour set before the quad holds for all four vertices; per-corner colours are set
    // inside the loop instead.
    if (!perCorner) {
        gl.color4f(tints[0].red, tints[0].green, tints[0].blue, tints[0].alpha);
        gl.secondaryColor3f(adds[0].red, adds[0].green, adds[0].blue);
    }
    setFilters(m_target, nearest);
    bool rectangle = m_target == GL_TEXTURE_RECTANGLE_ARB;
    float tw = rectangle ? float(m_width) : 1.0f;
    float th = rectangle ? float(m_height) : 1.0f;
    // In the order V0 to V3 that the orientation table uses. Vertical coordinate 0 is the first
    // uploaded row, the top of the image, so the bottom corners take th.
    const float texCoords[4][2] = { { 0, th }, { tw, th }, { tw, 0 }, { 0, 0 } };
    // Orientations beyond the eight draw the image as it is.
    int orientation = transform >= 0 && transform < 8 ? int(transform) : 0;
    float farX = x + width;
    float farY = y + height;
    bool rotated = angle != 0.0f;
    float cosine = rotated ? std::cos(angle) : 1.0f;
    float sine = rotated ? std::sin(angle) : 0.0f;
    gl.begin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        const QuadVertex& vertex = orientationVertices[orientation][i];
        float vx = vertex.farX ? farX : x;
        float vy = vertex.farY ? farY : y;
        if (rotated) {
            // Turns the corner about the centre, after the orientation was applied. The angle is
            // in radians: a quarter turn moves a point 10 right of the centre to 10 above it when
            // y runs down, so positive angles turn counterclockwise on screen. Both differences
            // are taken before vx and vy are overwritten.
            float dx = vx - centerX;
            float dy = vy - centerY;
            vx = centerX + cosine * dx + sine * dy;
            vy = centerY + cosine * dy - sine * dx;
        }
        // GL captures the current colours and texture coordinates at the vertex call, so they must
        // be set before it.
        if (perCorner) {
            const Color& tint = tints[vertex.colorIndex];
            const Color& add = adds[vertex.colorIndex];
            gl.color4f(tint.red, tint.green, tint.blue, tint.alpha);
            gl.secondaryColor3f(add.red, add.green, add.blue);
        }
        gl.texCoord2f(texCoords[i][0], texCoords[i][1]);
        gl.vertex3f(vx, vy, z);
    }
    gl.end();
    gl.disable(m_target);
}

} // namespace orvel
