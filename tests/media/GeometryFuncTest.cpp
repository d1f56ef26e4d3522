/*
 * Checks the geometry helpers against small shapes whose answers can be worked out by hand:
 * projecting a screen point onto a textured polygon, points in polygons, triangles against
 * triangles, rays and spheres, planes, and crossings of lines. The functions are static and report
 * through a bool and output parameters, and the tests read positions and coordinates only after a
 * true result. projectPointUV also writes into the vertices it is given, so each call gets a
 * freshly filled array.
 */
#include "media/formats/GeometryFunc.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvel;

namespace {

// Width and height differ so that mixing up the two axes changes the result.
constexpr float W = 200, H = 100;

// The rectangle (0,0)-(W,H) with texture coordinates (0,0)-(1,1), w = 1.
void texturedRectangle(GeomProjectPointUV* points)
{
    // The values are x, y, z, w, u, v and q. q starts at 0 and is filled in by projectPointUV.
    points[0] = { 0, 0, 0, 1, 0, 0, 0 };
    points[1] = { W, 0, 0, 1, 1, 0, 0 };
    points[2] = { W, H, 0, 1, 1, 1, 0 };
    points[3] = { 0, H, 0, 1, 0, 1, 0 };
}

TEST(GeometryFuncTest, ProjectPointOntoTexturedRectangle)
{
    struct Case {
        float px, py;
        // When true, a point outside the outline is a miss. When false, the texture coordinates
        // are carried on across the plane, so 1.5 W gives u = 1.5 and -H gives v = -1.
        bool insideOnly;
        bool hit;
        float u, v;
    } cases[] = {
        { W / 2, H / 4, true, true, 0.5f, 0.25f },
        { 0, H / 2, true, true, 0, 0.5f },      // left border
        { W, H / 2, true, true, 1, 0.5f },      // right border
        { W / 4, H, true, true, 0.25f, 1 },     // bottom border
        { W + 10, H / 2, true, false, 0, 0 },   // right of the polygon
        { W / 2, -1, true, false, 0, 0 },       // above every edge
        { W / 2, H + 1, true, false, 0, 0 },    // below every edge
        { W * 1.5f, H / 2, false, true, 1.5f, 0.5f }, // the plane of the polygon goes on outside it
        { W / 2, -H, false, true, 0.5f, -1 },
    };
    Matrix identity = Matrix::identity();
    for (const Case& c : cases) {
        GeomProjectPointUV points[4];
        texturedRectangle(points);
        // No row expects -7, so an output left unwritten after a hit would show.
        float z = -7, u = -7, v = -7, q = -7;
        bool hit = GeometryFunc::projectPointUV(points, 4, c.px, c.py, identity, identity, z, u, v, q, c.insideOnly);
        ASSERT_EQ(hit, c.hit) << c.px << ", " << c.py;
        if (!hit)
            continue;
        EXPECT_NEAR(u, c.u, 1e-5) << c.px << ", " << c.py;
        EXPECT_NEAR(v, c.v, 1e-5) << c.px << ", " << c.py;
        EXPECT_FLOAT_EQ(q, 1);
        // w exactly 1 leaves the vertices as they were.
        EXPECT_EQ(points[1].x, W);
        EXPECT_EQ(points[1].u, 1);
        // The array was filled with q = 0, so this 1 was written by the call: it is 1 / w for w =
        // 1.
        EXPECT_EQ(points[1].q, 1);
    }
}

TEST(GeometryFuncTest, ProjectionThroughMatricesIsPerspectiveCorrect)
{
    // Scale by 2 and move by (10, 20): kind 2, then the identity.
    Matrix scale {};
    // Elements 0, 5 and 10 hold the scale, 12 and 13 the move, so a vertex x lands at 2x + 10 and
    // y at 2y + 20.
    scale.kind = 2;
    scale.m[0] = scale.m[5] = scale.m[10] = 2;
    scale.m[12] = 10;
    scale.m[13] = 20;
    Matrix identity = Matrix::identity();
    GeomProjectPointUV points[4];
    texturedRectangle(points);
    float z, u, v, q;
    // Undoing the matrix by hand: (210 - 10) / 2 = 100 is half of W, giving u = 0.5, and (70 - 20)
    // / 2 = 25 is a quarter of H, giving v = 0.25.
    ASSERT_TRUE(GeometryFunc::projectPointUV(points, 4, 10 + W, 20 + H / 2, scale, identity, z, u, v, q, true));
    EXPECT_NEAR(u, 0.5f, 1e-5);
    EXPECT_NEAR(v, 0.25f, 1e-5);

    // The far edge at w = 2: halfway across the screen lies nearer the near edge in texture space.
    GeomProjectPointUV tilted[4] = {
        { 0, 0, 0, 1, 0, 0, 0 },
        { 2 * W, 0, 0, 2, 1, 0, 0 },
        { 2 * W, 2 * H, 0, 2, 1, 1, 0 },
        { 0, H, 0, 1, 0, 1, 0 },
    };
    // Divided by w, the tilted shape covers the same 200 x 100 on screen. Halfway across, u / w is
    // (0 + 0.5) / 2 = 0.25 and 1 / w is (1 + 0.5) / 2 = 0.75, so u = 0.25 / 0.75 = 1/3.
    // Interpolating u directly would give 0.5.
    ASSERT_TRUE(GeometryFunc::projectPointUV(tilted, 4, W / 2, H / 2, identity, identity, z, u, v, q, true));
    EXPECT_FLOAT_EQ(tilted[1].q, 0.5f);
    EXPECT_FLOAT_EQ(tilted[1].x, W);
    EXPECT_NEAR(u, 1.0f / 3.0f, 1e-5);
    EXPECT_NEAR(v, 0.5f, 1e-5);
}

TEST(GeometryFuncTest, PointInPolygonWithDepth)
{
    // Depth rises with x, so the expected z equals the x of each point inside. The tested point
    // has z = 0 throughout, which shows that the depth comes from the polygon. Points on the left
    // and right borders count as inside.
    Coordinate3D square[4] = { { 0, 0, 0, 1 }, { 10, 0, 10, 1 }, { 10, 10, 10, 1 }, { 0, 10, 0, 1 } };
    struct Case {
        float x, y;
        bool inside;
        float z;
    } cases[] = {
        { 5, 5, true, 5 }, { 0, 5, true, 0 }, { 10, 5, true, 10 }, { 11, 5, false, 0 }, { 5, -1, false, 0 },
    };
    for (const Case& c : cases) {
        Coordinate3D point { c.x, c.y, 0, 1 };
        float z = -1;
        ASSERT_EQ(GeometryFunc::isPointInPolygon(square, 4, &point, z), c.inside) << c.x << ", " << c.y;
        if (c.inside) {
            EXPECT_FLOAT_EQ(z, c.z);
        }
    }
}

TEST(GeometryFuncTest, TriangleTests)
{
    float a0[3] { 0, 0, 0 }, a1[3] { 2, 0, 0 }, a2[3] { 0, 2, 0 };
    // Crosses the first triangle's plane through its inside.
    float b0[3] { 0.5f, 0.5f, -1 }, b1[3] { 0.5f, 0.5f, 1 }, b2[3] { 1, 0.2f, 0 };
    // Parallel, above it.
    float c0[3] { 0, 0, 1 }, c1[3] { 2, 0, 1 }, c2[3] { 0, 2, 1 };
    // In the same plane, overlapping, and apart.
    float d0[3] { 0.5f, 0.5f, 0 }, d1[3] { 3, 0.5f, 0 }, d2[3] { 0.5f, 3, 0 };
    // Starts at x = 5 while the first triangle ends at x = 2, so even the boxes around them are
    // apart.
    float e0[3] { 5, 5, 0 }, e1[3] { 6, 5, 0 }, e2[3] { 5, 6, 0 };
    // Boxes sharing the face x = 2.
    float f0[3] { 2, 0, 0 }, f1[3] { 4, 0, 0 }, f2[3] { 4, 2, 0 };

    EXPECT_TRUE(GeometryFunc::triTriIntersect(a0, a1, a2, b0, b1, b2));
    EXPECT_FALSE(GeometryFunc::triTriIntersect(a0, a1, a2, c0, c1, c2));
    EXPECT_TRUE(GeometryFunc::triTriIntersect(a0, a1, a2, d0, d1, d2));
    EXPECT_FALSE(GeometryFunc::triTriIntersect(a0, a1, a2, e0, e1, e2));
    EXPECT_TRUE(GeometryFunc::triTriIntersect(a0, a1, a2, f0, f1, f2)); // one shared vertex touches

    // The sense is reversed here: true means the two cannot meet. False only means that the boxes
    // touch or overlap, which still leaves the exact test to be made.
    EXPECT_FALSE(GeometryFunc::triTriQuickReject(a0, a1, a2, f0, f1, f2));
    EXPECT_TRUE(GeometryFunc::triTriQuickReject(a0, a1, a2, e0, e1, e2));
    EXPECT_TRUE(GeometryFunc::triTriQuickReject(a0, a1, a2, c0, c1, c2));

    float p[3] { 3, 4, 0 }, o[3] { 0, 0, 0 }, q[3] { 3, 0, 0 };
    // A right triangle with legs 3 and 4 has the area 6, and triAreaSquare gives the square of
    // that, 36. Three points on one line give 0.
    EXPECT_FLOAT_EQ(GeometryFunc::triArea(o, q, p), 6);
    EXPECT_NEAR(GeometryFunc::triAreaSquare(o, q, p), 36, 1e-3);
    float line[3] { 6, 0, 0 };
    EXPECT_FLOAT_EQ(GeometryFunc::triArea(o, q, line), 0);
}

TEST(GeometryFuncTest, RaysAgainstTrianglesSpheresAndPlanes)
{
    float v0[3] { 0, 0, 0 }, v1[3] { 1, 0, 0 }, v2[3] { 0, 1, 0 };
    float origin[3] { 0.25f, 0.25f, 1 }, down[3] { 0, 0, -1 }, up[3] { 0, 0, 1 };
    float t = -1, u = -1, v = -1;
    // The ray starts 1 above the triangle and its direction has length 1, so t = 1. u and v are
    // the shares of the two edges leaving v0.
    ASSERT_TRUE(GeometryFunc::triRayIntersect(origin, down, v0, v1, v2, &t, &u, &v));
    EXPECT_FLOAT_EQ(t, 1);
    EXPECT_FLOAT_EQ(u, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.25f);
    EXPECT_FALSE(GeometryFunc::triRayIntersect(origin, up, v0, v1, v2, &t, &u, &v)); // behind the origin
    float beside[3] { 2, 2, 1 };
    EXPECT_FALSE(GeometryFunc::triRayIntersect(beside, down, v0, v1, v2, &t, &u, &v));

    float centre[3] { 0, 0, 0 }, outside[3] { 0, 0, 5 }, inside[3] { 0, 0, 0.5f }, grazing[3] { 1, 0, 5 };
    float hits[2];
    short count = -1;
    // From z = 5 towards a sphere of radius 1 the surface is met at 5 - 1 = 4 and 5 + 1 = 6, the
    // nearer first.
    ASSERT_TRUE(GeometryFunc::sphereRayIntersect(outside, down, centre, 1, count, hits));
    EXPECT_EQ(count, 2);
    EXPECT_FLOAT_EQ(hits[0], 4);
    EXPECT_FLOAT_EQ(hits[1], 6);
    // From inside, the crossing behind the start is left out and the one ahead lies at 0.5 + 1 =
    // 1.5. The grazing ray below touches at a single point and also counts 1.
    ASSERT_TRUE(GeometryFunc::sphereRayIntersect(inside, down, centre, 1, count, hits));
    EXPECT_EQ(count, 1);
    EXPECT_FLOAT_EQ(hits[0], 1.5f);
    ASSERT_TRUE(GeometryFunc::sphereRayIntersect(grazing, down, centre, 1, count, hits));
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(GeometryFunc::sphereRayIntersect(outside, up, centre, 1, count, hits));
    // The count is set on a miss too; it would otherwise still be 1 from the call before.
    EXPECT_EQ(count, 0);

    float normal[3] { 0, 0, 1 }, onPlane[3] { 0, 0, 2 }, plane[4], hit[3];
    GeometryFunc::findPlane(normal, onPlane, plane);
    // The fourth value is minus the dot product of the normal and the point: -(1 x 2) = -2.
    EXPECT_FLOAT_EQ(plane[3], -2);
    // From z = 1 straight up the plane at z = 2 is met with x unchanged. A line running along the
    // plane has no such point and is refused below.
    ASSERT_TRUE(GeometryFunc::planeLineIntersect(origin, up, plane, hit));
    EXPECT_FLOAT_EQ(hit[2], 2);
    EXPECT_FLOAT_EQ(hit[0], 0.25f);
    float sideways[3] { 1, 0, 0 };
    EXPECT_FALSE(GeometryFunc::planeLineIntersect(origin, sideways, plane, hit));
}

TEST(GeometryFuncTest, TriangleAgainstSphere)
{
    Coordinate3D a { 0, 0, 0, 1 }, b { 10, 0, 0, 1 }, c { 0, 10, 0, 1 };
    // The distance from the centre to the nearest part of the triangle must be smaller than the
    // radius. For the vertex it is about 1.41 against 1.5. From (8, 8) to the long edge x + y = 10
    // it is 6 / 1.41, about 4.24, against 2, and from (6, 6) about 1.41.
    struct Case {
        Coordinate3D centre;
        float radius;
        bool hit;
    } cases[] = {
        { { 2, 2, 0.5f, 1 }, 1, true },    // over the inside, near the face
        { { 2, 2, 3, 1 }, 1, false },      // over the inside, too far
        { { 5, -1.5f, 0, 1 }, 2, true },   // beside an edge
        { { 5, -2, 0, 1 }, 2, false },     // exactly touching is not enough
        { { -1, -1, 0, 1 }, 1.5f, true },  // a vertex inside the sphere
        { { 8, 8, 0, 1 }, 2, false },      // beyond the long edge
        { { 6, 6, 0, 1 }, 2, true },
    };
    for (const Case& t : cases)
        EXPECT_EQ(GeometryFunc::triSphereIntersect(a, b, c, t.centre, t.radius), t.hit)
            << t.centre.x << ", " << t.centre.y << ", " << t.centre.z;
}

TEST(GeometryFuncTest, LineAndSegmentCrossings)
{
    // The lines run on without end while the segments stop at their points, so y = x and y = 4 - x
    // cross at (2, 2) though neither segment reaches it. Where both lie on one line, a single
    // point is expected, the second end of the first segment. Two equal end points give no line,
    // even when that point lies on the other one.
    struct Case {
        float x1, y1, x2, y2, x3, y3, x4, y4;
        bool lines;
        float x, y;
        bool segments;
    } cases[] = {
        { 0, 0, 4, 4, 0, 4, 4, 0, true, 2, 2, true },       // two sloped lines
        { 0, 0, 1, 1, 0, 4, 1, 3, true, 2, 2, false },      // they cross beyond both segments
        { 0, 0, 4, 4, 3, -5, 3, 5, true, 3, 3, true },      // sloped and vertical
        { 0, 0, 4, 4, -5, 1, 5, 1, true, 1, 1, true },      // sloped and horizontal
        { 2, -1, 2, 5, 0, 0, 4, 2, true, 2, 1, true },      // vertical and sloped
        { 2, 0, 2, 4, 2, 3, 2, 9, true, 2, 4, true },       // one vertical line, overlapping
        { 2, 0, 2, 4, 3, 0, 3, 4, false, 0, 0, false },     // two vertical lines apart
        { 0, 1, 4, 1, 3, 0, 3, 2, true, 3, 1, true },       // horizontal and vertical
        { 0, 1, 4, 1, 2, 1, 9, 1, true, 4, 1, true },       // one horizontal line, overlapping
        { 0, 1, 4, 1, 0, 2, 4, 2, false, 0, 0, false },     // two horizontal lines apart
        { 1, 1, 1, 1, 0, 0, 4, 4, false, 0, 0, false },     // a point is no line
        { 0, 0, 4, 4, 1, 1, 1, 1, false, 0, 0, false },
        { 0, 0, 1, 1, 0, 1, 1, 2, false, 0, 0, false },     // parallel sloped lines
    };
    for (const Case& c : cases) {
        float x = -99, y = -99;
        bool lines = GeometryFunc::lineIntersection(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, x, y);
        ASSERT_EQ(lines, c.lines) << c.x1 << "," << c.y1 << " " << c.x3 << "," << c.y3;
        if (lines) {
            EXPECT_NEAR(x, c.x, 1e-5);
            EXPECT_NEAR(y, c.y, 1e-5);
        }
        // Called for each row, also where the lines do not meet. Only its answer is compared, not
        // the point it may leave in x and y.
        EXPECT_EQ(GeometryFunc::segmentIntersection(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, x, y), c.segments)
            << c.x1 << "," << c.y1 << " " << c.x3 << "," << c.y3;
    }
}

} // namespace
