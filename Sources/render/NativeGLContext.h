#pragma once

namespace orvel {

// The platform's side of one OpenGL context: what a render context needs to make it the
// calling thread's current context and to let go of it again.
class NativeGLContext {
public:
    virtual ~NativeGLContext() = default;

    virtual void makeCurrent() = 0;
    // Leaves the calling thread with no current context.
    virtual void releaseCurrent() = 0;
    // The graphics device the context draws on; -1 when it cannot be told.
    virtual int virtualScreen() const { return -1; }
};

} // namespace orvel
