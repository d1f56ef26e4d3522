/*
 * Builds rotations, multiplies 4 x 4 matrices and maps points with them. The kind that each
 * builder stores decides which elements transform() reads, so code that edits m by hand has to
 * keep kind in step with it.
 */
#include "render/Matrix.h"

#include <cmath>

namespace orvel {

void Matrix::setRotate(float x, float y, float z)
{
    const float cx = cosf(x), sx = sinf(x);
    const float cy = cosf(y), sy = sinf(y);
    const float cz = cosf(z), sz = sinf(z);
    // Equals three rotations applied in the order z, x, y. Each first group of three elements is
    // the image of an axis: with z = pi/2 alone, m[0] to m[2] are (0, -1, 0), so +x goes to -y.
    m[0] = cz * cy - sz * sx * sy;
    m[1] = -sz * cx;
    m[2] = cz * sy + sz * sx * cy;
    m[3] = 0;
    m[4] = sz * cy + cz * sx * sy;
    m[5] = cz * cx;
    m[6] = sz * sy - cz * sx * cy;
    m[7] = 0;
    m[8] = -cx * sy;
    m[9] = sx;
    m[10] = cx * cy;
    m[11] = 0;
    m[12] = m[13] = m[14] = 0;
    m[15] = 1;
    kind = Linear;
}

Matrix Matrix::operator*(const Matrix& other) const
{
    Matrix product;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m[4 * k + row] * other.m[4 * column + k];
            // Element (row, column) lies at 4 * column + row. The result is a separate object, so
            // a = a * b reads unchanged operands.
            product.m[4 * column + row] = sum;
        }
    }
    product.kind = General;
    return product;
}

Coordinate3D Matrix::transform(Coordinate3D p) const
{
    switch (kind) {
    case Identity:
        return p;
    case ScaleTranslate:
        return { m[0] * p.x + m[12] * p.w, m[5] * p.y + m[13] * p.w, m[10] * p.z + m[14] * p.w, p.w };
    case Projection:
        // Here w becomes m[11] * z, whereas the kinds above pass w through and ignore m[15].
        return { m[0] * p.x, m[5] * p.y, m[10] * p.z + m[14] * p.w, m[11] * p.z };
    case Translate:
        return { p.x + m[12] * p.w, p.y + m[13] * p.w, p.z + m[14] * p.w, p.w };
    case Linear:
        return { m[0] * p.x + m[4] * p.y + m[8] * p.z, m[1] * p.x + m[5] * p.y + m[9] * p.z,
            m[2] * p.x + m[6] * p.y + m[10] * p.z, p.w };
    case Affine:
        return { m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12] * p.w, m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13] * p.w,
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14] * p.w, p.w };
    default:
        return { m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12] * p.w, m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13] * p.w,
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14] * p.w, m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15] * p.w };
    }
}

} // namespace orvel
