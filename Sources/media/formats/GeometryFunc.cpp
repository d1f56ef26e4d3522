/*
 * Finds what lies under a point of a projected textured polygon, and answers intersection,
 * distance and area questions about triangles, spheres, planes and lines. Polygon queries reduce
 * vertices to scan points, take two edge crossings of a horizontal line and mix the values between
 * them. The triangle-pair test goes from plane distances to intervals on the planes' common line,
 * with a 2D test for coplanar triangles. The 2D line code classifies both lines before it divides
 * by a run or a slope. Nothing is kept between calls; some output parameters are written even when
 * the result is false.
 */
#include "media/formats/GeometryFunc.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace orvel {

namespace {

struct Vec3 {
    float x, y, z;
    float operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
};

Vec3 vec(const float* p) { return { p[0], p[1], p[2] }; }
Vec3 vec(const Coordinate3D& c) { return { c.x, c.y, c.z }; }
Vec3 operator-(Vec3 a, Vec3 b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x }; }
float length(Vec3 a) { return std::sqrt(dot(a, a)); }

// Multiplies a row vector by the matrix in place, with the translation in m[12] to m[14]. The kind
// tells which elements matter, so the shorter cases skip terms instead of reading them; a matrix
// whose kind does not match its contents would be applied only in part.
void transform(GeomProjectPointUV& p, const Matrix& matrix)
{
    const float* m = matrix.m;
    // The inputs are copied first because each output mixes several of them and overwrites the
    // vertex.
    float x = p.x, y = p.y, z = p.z, w = p.w;
    switch (matrix.kind) {
    case 0:
        p.x = x * m[0] + y * m[4] + z * m[8] + w * m[12];
        p.y = x * m[1] + y * m[5] + z * m[9] + w * m[13];
        p.z = x * m[2] + y * m[6] + z * m[10] + w * m[14];
        p.w = x * m[3] + y * m[7] + z * m[11] + w * m[15];
        break;
    case 2:
        p.x = x * m[0] + w * m[12];
        p.y = y * m[5] + w * m[13];
        p.z = z * m[10] + w * m[14];
        break;
    // This kind makes w depend on z alone, which is what later calls for the divide by w.
    case 3:
        p.x = x * m[0];
        p.y = y * m[5];
        p.z = z * m[10] + w * m[14];
        p.w = z * m[11];
        break;
    case 4:
        p.x = x + w * m[12];
        p.y = y + w * m[13];
        p.z = z + w * m[14];
        break;
    case 5:
    case 6: {
        float tx = matrix.kind == 6 ? w * m[12] : 0.0f;
        float ty = matrix.kind == 6 ? w * m[13] : 0.0f;
        float tz = matrix.kind == 6 ? w * m[14] : 0.0f;
        p.x = x * m[0] + y * m[4] + z * m[8] + tx;
        p.y = x * m[1] + y * m[5] + z * m[9] + ty;
        p.z = x * m[2] + y * m[6] + z * m[10] + tz;
        break;
    }
    default:
        // 1 is the identity; unknown kinds leave the vertex alone too.
        break;
    }
}

// What the scan reads of a vertex, and what it interpolates along an edge.
struct ScanPoint {
    float x, y, z, u, v, q;
};

// The y of a and b must differ, or this divides by zero. A py outside the edge extrapolates along
// its line. From (0, 0) to (20, 10), py = 4 gives t = 0.4 and x = 8.
ScanPoint lerp(const ScanPoint& a, const ScanPoint& b, float py)
{
    float t = (py - a.y) / (b.y - a.y);
    return { a.x + (b.x - a.x) * t, py, a.z + (b.z - a.z) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t,
        a.q + (b.q - a.q) * t };
}

// Both ends are included and may come in either order; a NaN value is outside.
bool between(float value, float a, float b) { return value >= std::min(a, b) && value <= std::max(a, b); }

// The crossings of the horizontal line py with the first two usable edges of the polygon.
template<typename Point, typename ToScan>
bool findCrossings(Point* points, long count, float py, bool insideOnly, ToScan toScan, ScanPoint& a, ScanPoint& b)
{
    int found = 0;
    for (long i = 0; i < count && found < 2; ++i) {
        ScanPoint start = toScan(points[i]);
        // The modulo closes the polygon by joining the last vertex to the first.
        ScanPoint end = toScan(points[(i + 1) % count]);
        // A horizontal edge has no single crossing and would make lerp divide by zero.
        if (start.y == end.y)
            continue;
        if (insideOnly && !between(py, start.y, end.y))
            continue;
        (found == 0 ? a : b) = lerp(start, end, py);
        ++found;
    }
    // With fewer than two crossings a or b is unset, so callers must not read them after false.
    return found == 2;
}

// Weighs two values by the position of px between the crossings, whose x must differ. Their order
// does not matter: with a.x = 10, b.x = 0 and px = 4 the weights are 0.4 for A and 0.6 for B.
float spanMix(float valueA, float valueB, const ScanPoint& a, const ScanPoint& b, float px)
{
    return (valueA * (b.x - px) + valueB * (px - a.x)) / (b.x - a.x);
}

bool finite(float value) { return std::isfinite(value); }

float segmentDistanceSquared(Vec3 p, Vec3 a, Vec3 b)
{
    Vec3 ab = b - a;
    float len = dot(ab, ab);
    // The clamp keeps the closest point on the segment rather than on its endless line. A segment
    // of no length takes t = 0 and so measures the distance to a.
    float t = len > 0.0f ? std::clamp(dot(p - a, ab) / len, 0.0f, 1.0f) : 0.0f;
    Vec3 closest { a.x + ab.x * t, a.y + ab.y * t, a.z + ab.z * t };
    Vec3 d = p - closest;
    return dot(d, d);
}

// Eberly's region method: the squared distance from p to the triangle b + s.e0 + t.e1.
float triangleDistanceSquared(Vec3 p, Vec3 v0, Vec3 v1, Vec3 v2)
{
    Vec3 e0 = v1 - v0, e1 = v2 - v0, d = v0 - p;
    float a = dot(e0, e0), b = dot(e0, e1), c = dot(e1, e1);
    float dd = dot(e0, d), e = dot(e1, d), f = dot(d, d);
    // The determinant is the squared length of e0 x e1, zero for a triangle without area. The
    // negated comparison below also sends a NaN to the edge distances.
    float det = a * c - b * b;
    if (!(det > 0.0f)) {
        // A degenerate triangle is its edges.
        return std::min({ segmentDistanceSquared(p, v0, v1), segmentDistanceSquared(p, v1, v2),
            segmentDistanceSquared(p, v2, v0) });
    }
    // Both parameters are still scaled by det here, so the region tests compare with 0 and det,
    // and only the interior case has to divide.
    float s = b * e - c * dd;
    float t = b * dd - a * e;
    // The quadratic is the squared length of d + s.e0 + t.e1, with its dot products worked out
    // beforehand.
    auto general = [&](float s, float t) { return s * (a * s + b * t + 2 * dd) + t * (b * s + c * t + 2 * e) + f; };
    // The closest point on the edge t = 0 (s in [0, 1]) and on the edge s = 0 (t in [0, 1]).
    auto edgeS = [&]() { return dd >= 0 ? f : -dd >= a ? a + 2 * dd + f : dd * (-dd / a) + f; };
    auto edgeT = [&]() { return e >= 0 ? f : -e >= c ? c + 2 * e + f : e * (-e / c) + f; };
    // The closest point on the edge s + t = 1.
    auto edgeST = [&]() {
        // On this edge t = 1 - s, and the distance is least at s = numer / denom. At or below 0
        // the vertex v2 is closest, at or above denom the vertex v1.
        float numer = c + e - b - dd;
        if (numer <= 0)
            return c + 2 * e + f;
        float denom = a - 2 * b + c;
        if (numer >= denom)
            return a + 2 * dd + f;
        float s1 = numer / denom;
        return general(s1, 1 - s1);
    };
    float result;
    // Inside this half the point lies within the triangle or beyond the edges at v0. When both
    // parameters are negative, the sign of dd picks which of the two edges to measure.
    if (s + t <= det) {
        if (s < 0)
            result = t < 0 ? (dd < 0 ? edgeS() : edgeT()) : edgeT();
        else if (t < 0)
            result = edgeS();
        else
            result = general(s / det, t / det);
    } else if (s < 0) {
        // Past the corner at v2 two edges compete; the slope of the distance there tells whether
        // moving along s + t = 1 brings it down.
        result = c + e > b + dd ? edgeST() : edgeT();
    } else if (t < 0) {
        // The same choice at the corner v1, between s + t = 1 and t = 0.
        result = a + dd > b + e ? edgeST() : edgeS();
    } else {
        result = edgeST();
    }
    // Rounding can bring a distance near zero slightly below it.
    return std::max(result, 0.0f);
}

// The interval where a triangle crosses the other's plane, projected on one axis.
void crossingInterval(float p0, float p1, float p2, float d0, float d1, float d2, float& from, float& to)
{
    from = p0 + (p1 - p0) * d0 / (d0 - d1);
    to = p0 + (p2 - p0) * d0 / (d0 - d2);
    if (from > to)
        std::swap(from, to);
}

// False when all three distances are 0: the triangles are coplanar.
bool triangleInterval(const float p[3], const float d[3], float& from, float& to)
{
    // A positive product means two vertices share a side, which leaves the third as the lone one.
    // The later branches handle vertices lying on the plane by starting from one that does not.
    // Callers must have ruled out three vertices on one side.
    float d0d1 = d[0] * d[1], d0d2 = d[0] * d[2];
    if (d0d1 > 0)
        crossingInterval(p[2], p[0], p[1], d[2], d[0], d[1], from, to);
    else if (d0d2 > 0)
        crossingInterval(p[1], p[0], p[2], d[1], d[0], d[2], from, to);
    else if (d[1] * d[2] > 0 || d[0] != 0)
        crossingInterval(p[0], p[1], p[2], d[0], d[1], d[2], from, to);
    else if (d[1] != 0)
        crossingInterval(p[1], p[0], p[2], d[1], d[0], d[2], from, to);
    else if (d[2] != 0)
        crossingInterval(p[2], p[0], p[1], d[2], d[0], d[1], from, to);
    else
        return false;
    return true;
}

// Signed distances of the points to the plane through a, b, c; near-zero ones are 0.
void planeDistances(Vec3 a, Vec3 b, Vec3 c, const Vec3 points[3], Vec3& normal, float out[3])
{
    // The normal is not scaled to unit length, so the distances carry its length as a factor. Only
    // their signs and ratios are used later, apart from the cut-off to 0 below, which applies to
    // the scaled value.
    normal = cross(b - a, c - a);
    float d = -dot(normal, a);
    for (int i = 0; i < 3; ++i) {
        out[i] = dot(normal, points[i]) + d;
        if (std::fabs(out[i]) < 1e-6f)
            out[i] = 0.0f;
    }
}

// The comparisons are strict: a vertex on the plane makes a product 0 and keeps the pair in the
// test.
bool oneSide(const float d[3]) { return d[0] * d[1] > 0 && d[0] * d[2] > 0; }

// Tests two edges in the plane of axes i0 and i1. The crossing lies at d / f along the v edge and
// e / f along the u edge; comparing d and e with f, by its sign, avoids the division. Parallel
// edges give f = 0 and no hit. For (0,0)-(4,0) and (1,-1)-(1,3), f = 16, d = 4 and e = 4, a
// crossing a quarter along each.
bool edgeEdge(const float* v0, const float* v1, const float* u0, const float* u1, int i0, int i1)
{
    float ax = v1[i0] - v0[i0], ay = v1[i1] - v0[i1];
    float bx = u0[i0] - u1[i0], by = u0[i1] - u1[i1];
    float cx = v0[i0] - u0[i0], cy = v0[i1] - u0[i1];
    float f = ay * bx - ax * by;
    float d = by * cx - bx * cy;
    if ((f > 0 && d >= 0 && d <= f) || (f < 0 && d <= 0 && d >= f)) {
        float e = ax * cy - ay * cx;
        if (f > 0)
            return e >= 0 && e <= f;
        return e <= 0 && e >= f;
    }
    return false;
}

bool edgeAgainstTriangle(const float* v0, const float* v1, const float* u0, const float* u1, const float* u2, int i0,
    int i1)
{
    return edgeEdge(v0, v1, u0, u1, i0, i1) || edgeEdge(v0, v1, u1, u2, i0, i1) || edgeEdge(v0, v1, u2, u0, i0, i1);
}

// The point is inside when it lies on the same side of all three edges, so either winding works. A
// point on an edge gives a zero product and false.
bool pointInTriangle(const float* p, const float* u0, const float* u1, const float* u2, int i0, int i1)
{
    auto side = [&](const float* a, const float* b) {
        float ea = b[i1] - a[i1];
        float eb = -(b[i0] - a[i0]);
        float ec = -ea * a[i0] - eb * a[i1];
        return ea * p[i0] + eb * p[i1] + ec;
    };
    float d0 = side(u0, u1), d1 = side(u1, u2), d2 = side(u2, u0);
    return d0 * d1 > 0 && d0 * d2 > 0;
}

} // namespace

// The vertices are left projected, so a second call with the same array would project them again.
// The outputs are written only on success.
bool GeometryFunc::projectPointUV(GeomProjectPointUV* points, long count, float px, float py, Matrix& first,
    Matrix& second, float& z, float& u, float& v, float& q, bool insideOnly)
{
    for (long i = 0; i < count; ++i) {
        GeomProjectPointUV& p = points[i];
        transform(p, first);
        transform(p, second);
        if (p.w == 1.0f) {
            p.q = 1.0f;
        } else {
            // Dividing u and v by w along with the position makes them vary linearly across the
            // screen, which the edge and span mixing relies on. The stored q undoes this at the
            // point found.
            p.q = 1.0f / p.w;
            p.x *= p.q;
            p.y *= p.q;
            p.u *= p.q;
            p.v *= p.q;
        }
    }
    auto toScan = [](const GeomProjectPointUV& p) { return ScanPoint { p.x, p.y, p.z, p.u, p.v, p.q }; };
    ScanPoint a, b;
    if (!findCrossings(points, count, py, insideOnly, toScan, a, b))
        return false;
    // Crossings at the same x would make spanMix divide by zero, so only an exact match of px
    // counts.
    if (a.x == b.x) {
        if (px != a.x || b.q == 0.0f)
            return false;
        // A span of no width: the second edge's values, made perspective-correct like a span's.
        z = b.z;
        q = b.q;
        u = b.u / b.q;
        v = b.v / b.q;
        return true;
    }
    // Without insideOnly the values are extrapolated beyond the span instead.
    if (insideOnly && !between(px, a.x, b.x))
        return false;
    // Take w = 1 with u = 0 at one end and w = 2 with u = 1 at the other. Halfway, q is 0.75 and
    // the mixed u/w is 0.25, so u is one third, not one half.
    float spanQ = spanMix(a.q, b.q, a, b, px);
    // Behind the eye or degenerate: no texture position to give.
    if (spanQ == 0.0f || !finite(spanQ))
        return false;
    q = spanQ;
    z = spanMix(a.z, b.z, a, b, px) * spanQ;
    u = spanMix(a.u, b.u, a, b, px) / spanQ;
    v = spanMix(a.v, b.v, a, b, px) / spanQ;
    return true;
}

// Points on the boundary of the span count as inside. The vertices are only read, and z is written
// only on success.
bool GeometryFunc::isPointInPolygon(Coordinate3D* points, long count, Coordinate3D* point, float& z)
{
    auto toScan = [](const Coordinate3D& p) { return ScanPoint { p.x, p.y, p.z, 0, 0, 0 }; };
    ScanPoint a, b;
    if (!findCrossings(points, count, point->y, true, toScan, a, b))
        return false;
    float px = point->x;
    if (a.x == b.x) {
        if (px != a.x)
            return false;
        z = b.z;
        return true;
    }
    if (!between(px, a.x, b.x))
        return false;
    z = spanMix(a.z, b.z, a, b, px);
    return true;
}

// Each triangle is first held against the other's plane, which settles pairs lying wholly to one
// side. Otherwise both cross the line where the planes meet, and they intersect when their
// intervals on it overlap.
bool GeometryFunc::triTriIntersect(float* v0, float* v1, float* v2, float* u0, float* u1, float* u2)
{
    Vec3 V[3] { vec(v0), vec(v1), vec(v2) };
    Vec3 U[3] { vec(u0), vec(u1), vec(u2) };
    Vec3 n2, n1;
    float du[3], dv[3];
    planeDistances(V[0], V[1], V[2], U, n1, du);
    if (oneSide(du))
        return false;
    planeDistances(U[0], U[1], U[2], V, n2, dv);
    if (oneSide(dv))
        return false;

    // This is the direction of the common line. Reading only its largest coordinate keeps the
    // order of points along the line, so overlap can be tested without projecting onto it.
    Vec3 direction = cross(n1, n2);
    int axis = 0;
    float largest = std::fabs(direction.x);
    if (std::fabs(direction.y) > largest) {
        largest = std::fabs(direction.y);
        axis = 1;
    }
    if (std::fabs(direction.z) > largest)
        axis = 2;

    float vp[3] { V[0][axis], V[1][axis], V[2][axis] };
    float up[3] { U[0][axis], U[1][axis], U[2][axis] };
    float vFrom, vTo, uFrom, uTo;
    // Either call gives false when its three distances are all 0; the intervals are then unset and
    // the 2D test decides.
    if (!triangleInterval(vp, dv, vFrom, vTo) || !triangleInterval(up, du, uFrom, uTo)) {
        float normal[3] { n1.x, n1.y, n1.z };
        return coplanar_tri_tri(normal, v0, v1, v2, u0, u1, u2);
    }
    // Intervals that share only an end still overlap.
    return !(vTo < uFrom || uTo < vFrom);
}

// Drops the axis where the normal is largest, so that the projected triangles keep the most area.
// A normal of (0, 0, 5) leaves x and y.
bool coplanar_tri_tri(float* normal, float* v0, float* v1, float* v2, float* u0, float* u1, float* u2)
{
    float a0 = std::fabs(normal[0]), a1 = std::fabs(normal[1]), a2 = std::fabs(normal[2]);
    int i0, i1;
    if (a0 > a1) {
        if (a0 > a2) {
            i0 = 1;
            i1 = 2;
        } else {
            i0 = 0;
            i1 = 1;
        }
    } else if (a2 > a1) {
        i0 = 0;
        i1 = 1;
    } else {
        i0 = 0;
        i1 = 2;
    }
    if (edgeAgainstTriangle(v0, v1, u0, u1, u2, i0, i1) || edgeAgainstTriangle(v1, v2, u0, u1, u2, i0, i1)
        || edgeAgainstTriangle(v2, v0, u0, u1, u2, i0, i1))
        return true;
    // When no edges cross, one triangle holds the other or they are apart, so one vertex of each
    // is enough to test.
    return pointInTriangle(v0, u0, u1, u2, i0, i1) || pointInTriangle(u0, v0, v1, v2, i0, i1);
}

// A true result settles that the triangles do not meet. False only means the boxes overlap, and
// the full test is still needed.
bool GeometryFunc::triTriQuickReject(float* v0, float* v1, float* v2, float* u0, float* u1, float* u2)
{
    for (int axis = 0; axis < 3; ++axis) {
        float vMin = std::min({ v0[axis], v1[axis], v2[axis] }), vMax = std::max({ v0[axis], v1[axis], v2[axis] });
        float uMin = std::min({ u0[axis], u1[axis], u2[axis] }), uMax = std::max({ u0[axis], u1[axis], u2[axis] });
        if (vMin > uMax || uMin > vMax)
            return true;
    }
    return false;
}

// u and v weigh v1 and v2 at the hit, and t counts in lengths of the direction vector. On a miss u
// and v may already be written, so they mean something only after true.
bool GeometryFunc::triRayIntersect(float* origin, float* direction, float* v0, float* v1, float* v2, float* t,
    float* u, float* v)
{
    Vec3 dir = vec(direction);
    Vec3 edge1 = vec(v1) - vec(v0), edge2 = vec(v2) - vec(v0);
    Vec3 pvec = cross(dir, edge2);
    float det = dot(edge1, pvec);
    // A determinant near 0 means the ray runs along the triangle's plane or the triangle has no
    // area.
    if (std::fabs(det) < 1e-6f)
        return false;
    float inverse = 1.0f / det;
    Vec3 tvec = vec(origin) - vec(v0);
    *u = dot(tvec, pvec) * inverse;
    if (*u < 0.0f || *u > 1.0f)
        return false;
    Vec3 qvec = cross(tvec, edge1);
    *v = dot(dir, qvec) * inverse;
    if (*v < 0.0f || *u + *v > 1.0f)
        return false;
    *t = dot(edge2, qvec) * inverse;
    return *t >= 0.0f;
}

// Solves a.t^2 + 2b.t + c = 0 for the distance from the centre, so the direction need not have
// unit length. From (0, 0, -5) along (0, 0, 1) to radius 2 at the origin, a = 1, b = -5, c = 21
// and disc = 4, with hits at 3 and 7. The array t needs room for two values.
bool GeometryFunc::sphereRayIntersect(float* origin, float* direction, float* centre, float radius, short& count,
    float* t)
{
    Vec3 dir = vec(direction);
    Vec3 offset = vec(origin) - vec(centre);
    float a = dot(dir, dir);
    float b = dot(dir, offset);
    float c = dot(offset, offset) - radius * radius;
    float disc = b * b - a * c;
    count = 0;
    // A zero direction meets nothing.
    if (disc < 0.0f || a == 0.0f)
        return false;
    if (disc == 0.0f) {
        float only = -b / a;
        if (only < 0.0f)
            return false;
        count = 1;
        t[0] = only;
        return true;
    }
    float root = std::sqrt(disc);
    float t0 = (-b - root) / a, t1 = (root - b) / a;
    // As a is positive, t0 is the smaller root; if it is not behind the origin, neither is t1.
    if (t0 >= 0.0f) {
        count = 2;
        t[0] = t0;
        t[1] = t1;
        return true;
    }
    if (t1 >= 0.0f) {
        count = 1;
        t[0] = t1;
        return true;
    }
    return false;
}

// The normal may have any length but sets the scale of plane[3]: normal (0, 0, 2) through (0, 0,
// 3) gives (0, 0, 2, -6). The point is read after plane is partly written, so the two must not
// overlap.
void GeometryFunc::findPlane(float* normal, float* point, float* plane)
{
    plane[0] = normal[0];
    plane[1] = normal[1];
    plane[2] = normal[2];
    plane[3] = -dot(vec(normal), vec(point));
}

// The line runs both ways, so t may be negative. For the plane (0, 0, 2, -6), a line from the
// origin along (0, 0, 1) gets t = 6 / 2 = 3. hit stays untouched on false.
bool GeometryFunc::planeLineIntersect(float* point, float* direction, float* plane, float* hit)
{
    Vec3 n = vec(plane);
    float denominator = dot(n, vec(direction));
    if (std::fabs(denominator) < FLT_EPSILON)
        return false;
    float t = -(dot(n, vec(point)) + plane[3]) / denominator;
    for (int i = 0; i < 3; ++i)
        hit[i] = point[i] + t * direction[i];
    return true;
}

bool GeometryFunc::triSphereIntersect(Coordinate3D v0, Coordinate3D v1, Coordinate3D v2, Coordinate3D centre,
    float radius)
{
    Vec3 c = vec(centre);
    float r2 = radius * radius;
    // A vertex in or on the sphere settles the answer without the costlier distance to the whole
    // triangle.
    for (const Coordinate3D* vertex : { &v2, &v1, &v0 }) {
        Vec3 d = vec(*vertex) - c;
        if (dot(d, d) <= r2)
            return true;
    }
    return r2 > triangleDistanceSquared(c, vec(v0), vec(v1), vec(v2));
}

namespace {

enum class LineKind { Point, Horizontal, Vertical, Sloped };

// The comparisons are exact. Sloped therefore means that both the run and the rise are non-zero.
LineKind kindOf(float x1, float y1, float x2, float y2)
{
    if (x1 == x2 && y1 == y2)
        return LineKind::Point;
    if (y1 == y2)
        return LineKind::Horizontal;
    if (x1 == x2)
        return LineKind::Vertical;
    return LineKind::Sloped;
}

// Of two overlapping collinear ranges, the first value of the first range inside the second,
// else the first of the second inside the first, else the second range's end.
float overlapValue(float a1, float a2, float b1, float b2)
{
    if (b1 <= a1 && a1 <= b2)
        return a1;
    if (b1 <= a2 && a2 <= b2)
        return a2;
    if (a1 <= b1 && b1 <= a2)
        return b1;
    // Separate ranges end here too: 0 to 1 against 5 to 6 gives 6, which segmentIntersection then
    // rejects as outside the first segment.
    return b2;
}

} // namespace

bool GeometryFunc::lineIntersection(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
    float& x, float& y)
{
    LineKind first = kindOf(x1, y1, x2, y2);
    LineKind second = kindOf(x3, y3, x4, y4);
    if (first == LineKind::Point || second == LineKind::Point)
        return false;
    // The 0 is a filler for a second line that is not sloped; the branches below read m2 only when
    // it is.
    float m2 = second == LineKind::Sloped ? (y4 - y3) / (x4 - x3) : 0.0f;
    switch (first) {
    case LineKind::Sloped: {
        float m1 = (y2 - y1) / (x2 - x1);
        if (second == LineKind::Vertical) {
            x = x3;
            y = y1 + m1 * (x3 - x1);
        } else if (second == LineKind::Horizontal) {
            y = y3;
            x = x1 + (y3 - y1) / m1;
        } else {
            // Parallel sloped lines have no single crossing.
            if (m1 == m2)
                return false;
            // Setting both line equations equal and solving for x gives this. For (0,0)-(2,2) and
            // (0,4)-(4,0) the slopes are 1 and -1, so x = 4 / 2 = 2 and y = 2.
            x = (x1 * m1 - x3 * m2 + y3 - y1) / (m1 - m2);
            y = y1 + m1 * (x - x1);
        }
        return true;
    }
    case LineKind::Vertical:
        // Two vertical lines at the same x count as meeting, and y is picked from their given
        // ranges. The horizontal case does the same with x.
        if (second == LineKind::Vertical) {
            if (x1 != x3)
                return false;
            x = x1;
            y = overlapValue(y1, y2, y3, y4);
            return true;
        }
        x = x1;
        y = second == LineKind::Horizontal ? y3 : y3 + m2 * (x1 - x3);
        return true;
    case LineKind::Horizontal:
        if (second == LineKind::Horizontal) {
            if (y1 != y3)
                return false;
            y = y1;
            x = overlapValue(x1, x2, x3, x4);
            return true;
        }
        y = y1;
        x = second == LineKind::Vertical ? x3 : x3 + (y1 - y3) / m2;
        return true;
    case LineKind::Point:
        break;
    }
    return false;
}

// The line crossing must come first because it fills x and y for the extent test. They may
// therefore hold the crossing of the lines even when the result is false.
bool GeometryFunc::segmentIntersection(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
    float y4, float& x, float& y)
{
    return lineIntersection(x1, y1, x2, y2, x3, y3, x4, y4, x, y)
        && segmentIntersectionFor(x1, y1, x2, y2, x3, y3, x4, y4, x, y);
}

bool GeometryFunc::segmentIntersectionFor(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
    float y4, float x, float y)
{
    // Only the extents are compared, so the point must already be known to lie on both lines: (5,
    // 1) passes for the segment (0,0)-(10,10) although it is off it.
    return between(x, x1, x2) && between(x, x3, x4) && between(y, y1, y2) && between(y, y3, y4);
}

// Heron's formula without the root. Sides 3, 4 and 5 give s = 6 and 6 x 3 x 2 x 1 = 36, for an
// area of 6.
float GeometryFunc::triAreaSquare(float* p1, float* p2, float* p3)
{
    float l1 = length(vec(p1) - vec(p2)), l2 = length(vec(p2) - vec(p3)), l3 = length(vec(p3) - vec(p1));
    float s = (l1 + l2 + l3) * 0.5f;
    return s * (s - l1) * (s - l2) * (s - l3);
}

float GeometryFunc::triArea(float* p1, float* p2, float* p3)
{
    // Rounding makes a flat triangle's square slightly negative.
    return std::sqrt(std::max(triAreaSquare(p1, p2, p3), 0.0f));
}

} // namespace orvel
