#pragma once

#include "render/Coordinate3D.h"

namespace orvel {

// A 4 x 4 matrix in the order in which OpenGL loads it (column by column, the translation in
// elements 12 to 14), with a kind that tells which elements a point transform reads.
struct Matrix {
    enum Kind : int {
        General = 0,
        Identity = 1,
        ScaleTranslate = 2,
        // The 2D projections are scale-and-translate matrices.
        Orthographic = ScaleTranslate,
        Projection = 3,
        Translate = 4,
        Linear = 5,
        Affine = 6,
    };

    float m[16] {};
    int kind { General };

    static Matrix identity()
    {
        Matrix matrix;
        matrix.m[0] = matrix.m[5] = matrix.m[10] = matrix.m[15] = 1.0f;
        matrix.kind = Identity;
        return matrix;
    }

    // A rotation by the three angles (radians, single precision), of kind Linear.
    void setRotate(float x, float y, float z);
    // The product this · other (other applied first), of kind General.
    Matrix operator*(const Matrix& other) const;
    // The point mapped as the kind says; no division by w follows.
    Coordinate3D transform(Coordinate3D point) const;
};

} // namespace orvel
