#pragma once

namespace orvel {

// A 4 x 4 matrix in the order in which OpenGL loads it (column by column, the translation in
// elements 12 to 14), with a kind that tells how it was made.
struct Matrix {
    enum Kind : int {
        General = 0,
        Identity = 1,
        Orthographic = 2,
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
};

} // namespace orvel
