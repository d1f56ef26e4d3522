#pragma once

#include "render/Coordinate3D.h"
#include "render/Matrix.h"

namespace orvel {

// One vertex of a textured polygon: homogeneous position, texture coordinates, and q, which
// projectPointUV writes (1/w after projection).
struct GeomProjectPointUV {
    float x, y, z, w;
    float u, v;
    float q;
};

// Its one caller would be the Flash player's mouse mapping (projectPointUV), which Linux lacks:
// no SWF renderer exists here, and a Flash file shows a still poster.
//
// Stateless geometry in 32-bit floats. Float triples are passed as pointers to three floats;
// a plane is four floats (a, b, c, d) with a.x + b.y + c.z + d = 0.
class GeometryFunc {
public:
    GeometryFunc() = delete;

    // Projects the polygon's vertices (overwritten) through both matrices, then finds the
    // point (px, py) on the polygon between the first two non-horizontal edges. With
    // `insideOnly`, a point outside the polygon gives false. On success z, u, v and q hold the
    // depth, the perspective-correct texture coordinates and 1/w at the point.
    static bool projectPointUV(GeomProjectPointUV* points, long count, float px, float py, Matrix& first,
        Matrix& second, float& z, float& u, float& v, float& q, bool insideOnly);
    // The same scan without projection: whether the point's (x, y) lies in the polygon, with
    // the depth there.
    static bool isPointInPolygon(Coordinate3D* points, long count, Coordinate3D* point, float& z);

    // Moller's triangle-triangle test; touching triangles intersect.
    static bool triTriIntersect(float* v0, float* v1, float* v2, float* u0, float* u1, float* u2);
    // True when the triangles' bounding boxes are apart on some axis (touching is not apart).
    static bool triTriQuickReject(float* v0, float* v1, float* v2, float* u0, float* u1, float* u2);
    // Moller-Trumbore without back-face culling; a hit needs t >= 0.
    static bool triRayIntersect(float* origin, float* direction, float* v0, float* v1, float* v2, float* t, float* u,
        float* v);
    // The hits at t >= 0 in ascending order; from inside the sphere, the exit alone.
    static bool sphereRayIntersect(float* origin, float* direction, float* centre, float radius, short& count,
        float* t);
    static void findPlane(float* normal, float* point, float* plane);
    // False when the line is parallel to the plane.
    static bool planeLineIntersect(float* point, float* direction, float* plane, float* hit);
    static bool triSphereIntersect(Coordinate3D v0, Coordinate3D v1, Coordinate3D v2, Coordinate3D centre,
        float radius);

    // The crossing point of the line through (x1, y1)-(x2, y2) with the line through
    // (x3, y3)-(x4, y4); false for parallel lines and for a "line" given by one point.
    static bool lineIntersection(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
        float& x, float& y);
    // The crossing point when it lies on both segments.
    static bool segmentIntersection(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
        float& x, float& y);
    // Whether (x, y) lies within both segments' extents.
    static bool segmentIntersectionFor(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
        float y4, float x, float y);

    static float triAreaSquare(float* p1, float* p2, float* p3);
    static float triArea(float* p1, float* p2, float* p3);
};

// Moller's test for two triangles in one plane of the given normal.
bool coplanar_tri_tri(float* normal, float* v0, float* v1, float* v2, float* u0, float* u1, float* u2);

} // namespace orvel
