#pragma once
// Internal: where Render2D's calls go during a drawn frame (null outside one, or when nothing draws).
namespace engine {

class GLRenderer;

class Render2DBackend {
public:
    // A new frame's render stage: the quad count starts again.
    static void StartFrame();
    static void SetTarget(GLRenderer* target);
    static GLRenderer* current();
};

}  // namespace engine
