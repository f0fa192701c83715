#pragma once
// Internal: draws a frame with OpenGL 3.3 core into the current framebuffer: the sky, the main camera's
// view of every renderer, then the 2D quads of Render2D. The context must be current on every call.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/MathEx.h"
#include "engine/render/GL.h"
#include "engine/render/Render2D.h"

namespace engine {

class Camera;
class Material;
class MaterialPropertyBlock;
class Mesh;
class Texture2D;

class GLRenderer {
public:
    bool Init(std::string& error);
    void Destroy();

    // Binds `framebuffer` (0: the window), clears it and draws the scene as seen by Camera::main().
    void DrawScene(GLuint framebuffer, int width, int height);
    // 2D quads, batched until the texture or stencil state changes.
    void Quad(const Vector2 corners[4], const Vector2 uvs[4], const Color colors[4], const Texture2D* texture);
    void SetStencil(const StencilState& state);
    void ClearStencil(int value);
    // Draws what is batched and leaves 2D state.
    void Flush2D();
    // RGBA8 rows, top row first, alpha forced opaque.
    void ReadPixels(int width, int height, std::vector<uint8_t>& rgba);

    struct Vertex {
        float position[3];
        float normal[3];
        float uv[2];
        float color[4];
    };

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        uint64_t version = 0;
        GLsizei indexCount = 0;
    };
    struct GpuTexture {
        GLuint texture = 0;
        uint64_t version = 0;
    };
    struct DrawState {
        Matrix4x4 model{1.0f};
        Color color = Color::white();
        Vector4 st{1, 1, 0, 0};
        const Texture2D* texture = nullptr;
        bool lit = false;
        bool flat = true;
    };

    void ReleaseDead();
    GpuMesh* Upload(const Mesh& mesh);
    GLuint TextureFor(const Texture2D* texture);
    void Apply(const DrawState& s, const Matrix4x4& viewProj);
    void DrawImmediate(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices);
    void DrawSky(const Camera& camera);

    GLuint program_ = 0;
    GLint uModel_ = -1, uViewProj_ = -1, uNormalMat_ = -1, uST_ = -1, uColor_ = -1, uTex_ = -1, uLit_ = -1, uFlat_ = -1;
    GLint uLightDir_ = -1, uLightColor_ = -1, uAmbient_ = -1, uViewDir_ = -1;
    GLuint immVao_ = 0, immVbo_ = 0, immEbo_ = 0;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    Vector3 viewForward_{0, 0, 1};

    // 2D batch.
    int width_ = 0, height_ = 0;
    std::vector<Vertex> batch_;
    std::vector<uint32_t> batchIndices_;
    const Texture2D* batchTexture_ = nullptr;
    StencilState stencil_;
};

}  // namespace engine
