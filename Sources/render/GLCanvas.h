#pragma once

#include "render/Color.h"
#include "render/Representation.h"
#include "render/SimpleRenderTransform.h"

#include <GL/gl.h>
#include <memory>

namespace orvel {

class Canvas;
class RenderContext;

// The texture form of a canvas in one context (always the shared one, so that every window
// draws a canvas from the same textures). Made on the canvas's first draw, re-uploaded only
// after the canvas changed, deleted with the canvas's representations.
//
// A canvas whose sides are both powers of two becomes one 2D texture, any other one rectangle
// texture; a canvas that reaches the tile limit on either side is cut into tiles whose full
// ones are powers of two and whose last column and row may be rectangles.
class GLCanvas final : public Representation {
public:
    enum Kind : int {
        RectangleTexture = 0,
        PowerOfTwoTexture = 1,
        Tiled = 2,
        Empty = 3,
    };

    // With context locked: registers with the canvas and uploads its pixels.
    GLCanvas(Canvas* canvas, RenderContext* context);
    ~GLCanvas() override;

    // Re-uploads the pixels when the canvas changed since the last upload.
    void prepare();
    // tints and adds point to one colour each, or four (the quad's corners from the top left,
    // clockwise) with perCorner. rc is the context drawn into.
    void draw(RenderContext* rc, float x, float y, float z, float width, float height, const Color* tints,
        const Color* adds, bool perCorner, SimpleRenderTransform transform, float centerX, float centerY,
        float angle, bool nearest);

    Kind kind() const { return m_kind; }
    GLenum target() const { return m_target; }
    int textureCount() const { return m_textureCount; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    int tileWidth() const { return m_tileWidth; }
    int tileHeight() const { return m_tileHeight; }
    int lastColumnWidth() const { return m_lastColumnWidth; }
    int lastRowHeight() const { return m_lastRowHeight; }
    GLenum lastColumnTarget() const { return m_lastColumnTarget; }
    GLenum lastRowTarget() const { return m_lastRowTarget; }
    // How many uploads (first ones and updates) this form made.
    int uploadCount() const { return m_uploadCount; }

    // The largest power of two not above n; 0 for 0.
    static int highestPowerOfTwo(int n);

private:
    struct Tile {
        int width;
        int height;
        GLenum target;
    };

    void prepareRectTexture(const uint32_t* pixels, int width, int height, bool create);
    void prepareTiledTexture(const uint32_t* pixels, int width, int height, int tileLimit, bool create);
    void upload(bool create);
    Tile tileAt(int column, int row) const;
    void setFilters(GLenum target, bool nearest) const;
    void drawTiles(RenderContext* rc, float x, float y, float z, float width, float height, bool nearest);
    void drawSingle(RenderContext* rc, float x, float y, float z, float width, float height, const Color* tints,
        const Color* adds, bool perCorner, SimpleRenderTransform transform, float centerX, float centerY,
        float angle, bool nearest);

    Canvas* m_canvas;
    RenderContext* m_owner;
    int m_textureCount { 0 };
    Kind m_kind { Empty };
    GLuint m_texture { 0 };
    GLenum m_target { GL_TEXTURE_2D };
    std::unique_ptr<GLuint[]> m_tiles;
    int m_columns { 0 };
    int m_rows { 0 };
    int m_tileWidth { 0 };
    int m_tileHeight { 0 };
    int m_lastColumnWidth { 0 };
    int m_lastRowHeight { 0 };
    int m_tileLimit { 0 };
    GLenum m_lastColumnTarget { GL_TEXTURE_2D };
    GLenum m_lastRowTarget { GL_TEXTURE_2D };
    int m_width { 0 };
    int m_height { 0 };
    int m_uploadCount { 0 };
};

} // namespace orvel
