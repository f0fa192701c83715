/*
 * Draws a frame with one shader program: DrawScene clears the target and paints the scene, then
 * Quad collects 2D quads that Flush2D draws on top. Meshes and textures are copied to the GPU when
 * first drawn and again when their version differs; both caches are keyed by id, and ReleaseDead
 * empties them at the start of a frame. Meshes with an opaque tint are drawn at once, while the
 * rest is queued as closures, sorted by depth and drawn afterwards. Init must succeed before any
 * drawing, and DrawScene must run before the 2D pass because it records the target size used to
 * convert pixels.
 */
#include "engine/render/GLRenderer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderResources.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Ribbon.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

// The attribute locations 0 to 3 must match SetupVertexLayout. uST holds tiling in xy and offset
// in zw: with tiling 2 and offset 0.25, a u of 0.5 becomes 1.25.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uST;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMat * aNormal;
    vUV = aUV * uST.xy + uST.zw;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

// Lit surfaces: ambient plus one directional light. Flat shading takes each face's normal from the
// screen-space derivatives of its world position, so any mesh gets the faceted low-poly look.
const char* kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform int uLit;
uniform int uFlat;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uViewDir;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUV) * uColor * vColor;
    if (uLit != 0) {
        vec3 n = uFlat != 0 ? cross(dFdx(vWorld), dFdy(vWorld)) : vNormal;
        n = dot(n, n) > 1e-30 ? normalize(n) : -uViewDir;
        // The side we see faces the camera (meshes built by code need not be wound consistently).
        if (dot(n, uViewDir) > 0.0) n = -n;
        float diffuse = max(dot(n, -uLightDir), 0.0);
        c.rgb *= uAmbient + uLightColor * diffuse;
    }
    fragColor = c;
}
)";

// Returns 0 with `error` filled when compilation fails, and frees the shader object in that case.
// On success the caller owns the shader and must delete it.
GLuint Compile(GLenum type, const char* source, std::string& error) {
    GLuint s = gl::CreateShader(type);
    gl::ShaderSource(s, 1, &source, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

// Records the layout of Vertex in the vertex array bound at the time, reading from the buffer then
// bound to GL_ARRAY_BUFFER. Both must be bound before the call, and a change to Vertex has to be
// repeated here.
void SetupVertexLayout() {
    using V = GLRenderer::Vertex;
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, position)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, normal)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, uv)));
    gl::EnableVertexAttribArray(3);
    gl::VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, color)));
}

// The default normal matters only to lit draws; sprites, ribbons, particles, the sky and 2D quads
// are unlit and leave it alone.
GLRenderer::Vertex MakeVertex(const Vector3& p, const Vector2& uv, const Color& c, const Vector3& n = {0, 0, -1}) {
    return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}};
}

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A round, soft-edged dot: the default look of a particle.
const Texture2D* SoftDot() {
    // Built on the first call and kept by the static pointer, so the raw pointer returned stays
    // valid for draws that are queued until later in the frame.
    static std::shared_ptr<Texture2D> t = [] {
        const int n = 32;
        auto tex = std::make_shared<Texture2D>(n, n, Color::clear());
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Maps pixel centres to -1..1, symmetric about the middle: x = 0 gives 0.5 / 32 *
                // 2 - 1 = -0.96875 and x = 31 gives +0.96875.
                const float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                const float d = std::sqrt(dx * dx + dy * dy);
                // Solid out to two thirds of the radius, then a linear fade: a distance of 0.5
                // clamps to 1, 0.9 gives 0.3, and the corners beyond 1 give 0.
                tex->SetPixel(x, y, Color(1, 1, 1, Clamp01((1.0f - d) * 3.0f)));
            }
        tex->wrapMode = TextureWrapMode::Clamp;
        tex->Apply();
        return tex;
    }();
    return t.get();
}

// Always, Disabled and unlisted values come out as GL_ALWAYS, which lets each fragment through.
GLenum GlCompare(StencilCompare c) {
    switch (c) {
        case StencilCompare::Never: return GL_NEVER;
        case StencilCompare::Less: return GL_LESS;
        case StencilCompare::Equal: return GL_EQUAL;
        case StencilCompare::LessEqual: return GL_LEQUAL;
        case StencilCompare::Greater: return GL_GREATER;
        case StencilCompare::NotEqual: return GL_NOTEQUAL;
        case StencilCompare::GreaterEqual: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

}  // namespace

// On failure returns false with `error` set and program_ left at 0, having deleted the shaders it
// made. The vertex array and buffers are created only after the program has linked.
bool GLRenderer::Init(std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
    if (!fs) {
        gl::DeleteShader(vs);
        return false;
    }
    program_ = gl::CreateProgram();
    gl::AttachShader(program_, vs);
    gl::AttachShader(program_, fs);
    gl::LinkProgram(program_);
    // GL merely marks an attached shader for deletion, so the program keeps working and the
    // shaders go away with it.
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    GLint ok = 0;
    gl::GetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl::GetProgramInfoLog(program_, sizeof log, nullptr, log);
        error = std::string("shader program does not link: ") + log;
        gl::DeleteProgram(program_);
        program_ = 0;
        return false;
    }
    // A name that is not an active uniform yields -1, and GL silently ignores writes to location
    // -1.
    uModel_ = gl::GetUniformLocation(program_, "uModel");
    uViewProj_ = gl::GetUniformLocation(program_, "uViewProj");
    uNormalMat_ = gl::GetUniformLocation(program_, "uNormalMat");
    uST_ = gl::GetUniformLocation(program_, "uST");
    uColor_ = gl::GetUniformLocation(program_, "uColor");
    uTex_ = gl::GetUniformLocation(program_, "uTex");
    uLit_ = gl::GetUniformLocation(program_, "uLit");
    uFlat_ = gl::GetUniformLocation(program_, "uFlat");
    uLightDir_ = gl::GetUniformLocation(program_, "uLightDir");
    uLightColor_ = gl::GetUniformLocation(program_, "uLightColor");
    uAmbient_ = gl::GetUniformLocation(program_, "uAmbient");
    uViewDir_ = gl::GetUniformLocation(program_, "uViewDir");

    gl::GenVertexArrays(1, &immVao_);
    gl::GenBuffers(1, &immVbo_);
    gl::GenBuffers(1, &immEbo_);
    // The vertex array has to be bound first: it remembers the index buffer binding, which
    // DrawImmediate later relies on without binding immEbo_ again.
    gl::BindVertexArray(immVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, immVbo_);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, immEbo_);
    SetupVertexLayout();
    gl::BindVertexArray(0);
    RenderResources::SetTracking(true);
    return true;
}

// Deletes the GL objects while the context is still current and resets the names to 0.
void GLRenderer::Destroy() {
    RenderResources::SetTracking(false);
    for (auto& [id, m] : meshes_) {
        gl::DeleteVertexArrays(1, &m.vao);
        gl::DeleteBuffers(1, &m.vbo);
        gl::DeleteBuffers(1, &m.ebo);
    }
    meshes_.clear();
    for (auto& [id, t] : textures_) gl::DeleteTextures(1, &t.texture);
    textures_.clear();
    if (immVao_) gl::DeleteVertexArrays(1, &immVao_);
    if (immVbo_) gl::DeleteBuffers(1, &immVbo_);
    if (immEbo_) gl::DeleteBuffers(1, &immEbo_);
    if (program_) gl::DeleteProgram(program_);
    immVao_ = immVbo_ = immEbo_ = program_ = 0;
}

// Deletes GPU copies for the ids reported as released. An id that was never uploaded has no entry
// and is skipped. This runs before any drawing in the frame because queued draws hold pointers
// into meshes_.
void GLRenderer::ReleaseDead() {
    for (uint64_t id : RenderResources::TakeReleasedMeshes()) {
        auto it = meshes_.find(id);
        if (it == meshes_.end()) continue;
        gl::DeleteVertexArrays(1, &it->second.vao);
        gl::DeleteBuffers(1, &it->second.vbo);
        gl::DeleteBuffers(1, &it->second.ebo);
        meshes_.erase(it);
    }
    for (uint64_t id : RenderResources::TakeReleasedTextures()) {
        auto it = textures_.find(id);
        if (it == textures_.end()) continue;
        gl::DeleteTextures(1, &it->second.texture);
        textures_.erase(it);
    }
}

// Returns the cached GPU copy, refreshed if the mesh's version has moved on. The pointer refers to
// an element of an unordered_map, so it survives later insertions and rehashing, but not the
// erasure of that entry.
GLRenderer::GpuMesh* GLRenderer::Upload(const Mesh& mesh) {
    GpuMesh& g = meshes_[mesh.id()];
    if (g.vao && g.version == mesh.version()) return &g;
    // GL names and the attribute layout are set up once per mesh; later versions only replace the
    // buffer contents.
    if (!g.vao) {
        gl::GenVertexArrays(1, &g.vao);
        gl::GenBuffers(1, &g.vbo);
        gl::GenBuffers(1, &g.ebo);
        gl::BindVertexArray(g.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        SetupVertexLayout();
    }
    // The version is stored before the drawable check, so a mesh that cannot be drawn is not
    // examined again until it changes. Its indexCount of 0 tells DrawScene to skip it.
    g.version = mesh.version();
    g.indexCount = 0;
    if (!mesh.IsDrawable()) return &g;
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& uv = mesh.uv();
    std::vector<Vertex> data;
    data.reserve(v.size());
    // Short uv or normal arrays are filled with zeros. With smooth shading a zero normal makes the
    // fragment shader use the direction towards the camera instead. Vertex colour stays white
    // because a mesh gets its tint from uColor.
    for (size_t i = 0; i < v.size(); ++i)
        data.push_back(MakeVertex(v[i], i < uv.size() ? uv[i] : Vector2(0), Color::white(), i < n.size() ? n[i] : Vector3(0)));
    const GLenum usage = mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    gl::BindVertexArray(g.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(Vertex)), data.data(), usage);
    // This fills g.ebo through the binding stored in the vertex array, so g.vao must be bound
    // here; with another one bound, that one's index buffer would be overwritten.
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.triangles().size() * sizeof(uint32_t)),
                   mesh.triangles().data(), usage);
    g.indexCount = static_cast<GLsizei>(mesh.triangles().size());
    return &g;
}

// Returns the GL texture for `texture`, uploading it if it is new or changed; null stands for
// plain white, which leaves the tint as it is. An upload binds the texture to the active unit,
// which is why Apply selects unit 0 first.
GLuint GLRenderer::TextureFor(const Texture2D* texture) {
    if (!texture) texture = Texture2D::white().get();
    GpuTexture& t = textures_[texture->id()];
    if (t.texture && t.version == texture->version()) return t.texture;
    if (!t.texture) gl::GenTextures(1, &t.texture);
    gl::BindTexture(GL_TEXTURE_2D, t.texture);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   texture->rgba().data());
    // Filter and wrap are sent only along with an upload, so a change to them reaches GL when the
    // version next differs.
    const GLint filter = texture->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint wrap = texture->wrapMode == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    // No mipmaps are uploaded, so the minifying filter must be one without them; GL's default
    // expects mipmaps and would leave the texture incomplete.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    t.version = texture->version();
    return t.texture;
}

// Sets the uniforms that vary per draw and binds the texture. program_ must already be in use; the
// light and view direction uniforms are set once per frame by DrawScene.
void GLRenderer::Apply(const DrawState& s, const Matrix4x4& viewProj) {
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale: a
    // scale of (2, 1, 1) multiplies the normal's x by 0.5, not 2. The shader normalizes the
    // result.
    const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(s.model)));
    gl::UniformMatrix4fv(uModel_, 1, GL_FALSE, &s.model[0][0]);
    gl::UniformMatrix4fv(uViewProj_, 1, GL_FALSE, &viewProj[0][0]);
    gl::UniformMatrix3fv(uNormalMat_, 1, GL_FALSE, &normalMat[0][0]);
    gl::Uniform4f(uST_, s.st.x, s.st.y, s.st.z, s.st.w);
    gl::Uniform4f(uColor_, s.color.r, s.color.g, s.color.b, s.color.a);
    gl::Uniform1i(uLit_, s.lit ? 1 : 0);
    gl::Uniform1i(uFlat_, s.flat ? 1 : 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, TextureFor(s.texture));
    gl::Uniform1i(uTex_, 0);
}

// Replaces the whole content of the shared buffers on each call, so nothing may count on data from
// an earlier one. Empty input draws nothing, and immVao_ stays bound afterwards.
void GLRenderer::DrawImmediate(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices) {
    if (vertices.empty() || indices.empty()) return;
    gl::BindVertexArray(immVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, immVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STREAM_DRAW);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(), GL_STREAM_DRAW);
    gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
}

// Both matrices are identity, so the corners at -1 and 1 are already device coordinates and fill
// the viewport, with the colours interpolated from bottom to top. Depth is neither tested nor
// written, so whatever follows covers the sky. The caller must restore the depth and blend state.
void GLRenderer::DrawSky(const Camera& camera) {
    gl::Disable(GL_DEPTH_TEST);
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_BLEND);
    DrawState s;
    Apply(s, Matrix4x4(1.0f));
    const std::vector<Vertex> v = {
        MakeVertex({-1, -1, 0}, {0, 0}, camera.skyBottom), MakeVertex({1, -1, 0}, {1, 0}, camera.skyBottom),
        MakeVertex({1, 1, 0}, {1, 1}, camera.skyTop), MakeVertex({-1, 1, 0}, {0, 1}, camera.skyTop)};
    DrawImmediate(v, {0, 1, 2, 0, 2, 3});
}

void GLRenderer::DrawScene(GLuint framebuffer, int width, int height) {
    ReleaseDead();
    width_ = width;
    height_ = height;
    gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl::Viewport(0, 0, width, height);
    // glClear obeys the scissor box and the colour, depth and stencil masks, so they are opened
    // first. Flush2D, for one, leaves depth writes off, and without this reset the next frame's
    // depth clear would have no effect.
    gl::Disable(GL_SCISSOR_TEST);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::DepthMask(GL_TRUE);
    gl::StencilMask(0xFF);
    gl::Disable(GL_STENCIL_TEST);
    gl::Disable(GL_CULL_FACE);
    Camera* cam = Camera::main();
    gl::ClearStencil(0);
    // The bars around the camera's viewport are black; the frame itself is cleared to the background.
    const ScreenRect frame = cam ? Camera::FitViewport(width, height, cam->minAspect, cam->maxAspect)
                                 : ScreenRect{0, 0, static_cast<float>(width), static_cast<float>(height)};
    const int fx = static_cast<int>(frame.x), fy = static_cast<int>(frame.y);
    const int fw = static_cast<int>(frame.width), fh = static_cast<int>(frame.height);
    // Skipped when the frame fills the target, since the clear below then covers everything.
    if (fw != width || fh != height) {
        gl::ClearColor(0, 0, 0, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    // Everything after this, the UI included, stays inside the frame.
    gl::Enable(GL_SCISSOR_TEST);
    // The scissor limits the next clear to the frame, which keeps the bars black, and it stays
    // enabled for the 2D pass.
    gl::Scissor(fx, fy, fw, fh);
    const Color bg = cam ? cam->backgroundColor : Color(0.1f, 0.1f, 0.12f, 1);
    gl::ClearColor(bg.r, bg.g, bg.b, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    stencil_ = StencilState{};
    gl::UseProgram(program_);
    // Without a camera there is only the background, but the sizes, stencil state and full
    // viewport are already set, so 2D quads still draw.
    if (!cam) return;
    gl::Viewport(fx, fy, fw, fh);

    const Matrix4x4 view = cam->worldToCameraMatrix();
    const Matrix4x4 viewProj = cam->projectionMatrix() * view;
    const Quaternion camRot = cam->transform->rotation();
    viewForward_ = camRot * vec::forward;
    const Vector3 camRight = camRot * vec::right, camUp = camRot * vec::up;
    const Vector3 light = RenderSettings::lightDirection();
    const Color lc = RenderSettings::lightColor(), ac = RenderSettings::ambientLight();
    // Uniform writes go to the program in use, so these have to follow UseProgram above.
    gl::Uniform3f(uLightDir_, light.x, light.y, light.z);
    gl::Uniform3f(uLightColor_, lc.r, lc.g, lc.b);
    gl::Uniform3f(uAmbient_, ac.r, ac.g, ac.b);
    gl::Uniform3f(uViewDir_, viewForward_.x, viewForward_.y, viewForward_.z);

    if (cam->skyGradient) DrawSky(*cam);

    // Undoes what DrawSky or the previous frame's 2D pass left behind, ready for opaque meshes.
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);

    // A draw put off until the opaque meshes are done, with its sort keys. `seq` is the queue
    // length at the time of pushing, so it counts 0, 1, 2 in renderer order.
    struct Blended {
        float depth;
        int order;
        size_t seq;
        std::function<void()> draw;
    };
    std::vector<Blended> blended;
    auto depthOf = [&](const Vector3& p) { return (view * Vector4(p, 1.0f)).z; };
    auto stOf = [](const Renderer& r, const Material& m) {
        // A value in the renderer's property block wins over the shared material, so one renderer
        // can differ without changing the others.
        if (auto v = r.propertyBlock().GetVector("_MainTex_ST")) return *v;
        return m.GetVector("_MainTex_ST");
    };
    auto colorOf = [](const Renderer& r, const Material& m) {
        if (auto c = r.propertyBlock().GetColor("_Color")) return *c;
        return m.color;
    };

    for (Renderer* r : Renderer::All()) {
        if (!r->isActiveAndEnabled()) continue;
        const Material& mat = r->drawnMaterial();
        const Vector3 pos = r->transform->position();
        if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
            Mesh* mesh = mr->drawnMesh();
            if (!mesh) continue;
            GpuMesh* g = Upload(*mesh);
            if (!g || g->indexCount == 0) continue;
            DrawState s;
            s.model = r->transform->localToWorldMatrix();
            s.color = Mul(colorOf(*r, mat), mr->color);
            s.st = stOf(*r, mat);
            s.texture = mat.mainTexture.get();
            s.lit = mat.lit;
            s.flat = mesh->flatShading;
            // The state is captured by value because the locals are gone when a queued draw runs.
            // `g` may be a pointer: entries leave meshes_ only in ReleaseDead and Destroy, neither
            // of which runs before the queue is drawn.
            auto draw = [this, s, g, viewProj] {
                Apply(s, viewProj);
                gl::BindVertexArray(g->vao);
                gl::DrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
            };
            // Only the combined tint decides, not the texture's own alpha: a material alpha of 0.5
            // times a renderer alpha of 0.9 gives 0.45 and is queued, while 1 times 1 is drawn at
            // once with depth writes on.
            if (s.color.a < 0.999f) blended.push_back({depthOf(pos), r->sortingOrder, blended.size(), draw});
            else draw();
        } else if (auto* sr = dynamic_cast<SpriteRenderer*>(r)) {
            if (!sr->sprite) continue;
            const Sprite& sp = *sr->sprite;
            const Vector2 size = sp.size();
            // The lower left corner relative to the pivot: a 2 by 1 sprite with pivot (0.5, 0)
            // runs from x = -1 to 1 and from y = 0 to 1.
            const float x0 = -sp.pivot.x * size.x, y0 = -sp.pivot.y * size.y;
            const Vector4 uvr = sp.uvRect();
            // uvRect is start and extent: x = 0.25 with z = 0.5 covers u from 0.25 to 0.75.
            // Flipping swaps the ends and leaves the geometry alone.
            float u0 = uvr.x, u1 = uvr.x + uvr.z, v0 = uvr.y, v1 = uvr.y + uvr.w;
            if (sr->flipX) std::swap(u0, u1);
            if (sr->flipY) std::swap(v0, v1);
            const Matrix4x4& m = r->transform->localToWorldMatrix();
            auto w = [&](float x, float y) { return Vector3(m * Vector4(x, y, 0, 1)); };
            const Color c = Mul(sr->color, colorOf(*r, mat));
            // Corners are stored in world space with the tint in the vertices, so the DrawState
            // below keeps its identity model and white colour.
            std::vector<Vertex> v = {MakeVertex(w(x0, y0), {u0, v0}, c), MakeVertex(w(x0 + size.x, y0), {u1, v0}, c),
                                     MakeVertex(w(x0 + size.x, y0 + size.y), {u1, v1}, c), MakeVertex(w(x0, y0 + size.y), {u0, v1}, c)};
            DrawState s;
            s.texture = sp.texture.get();
            blended.push_back({depthOf(pos), r->sortingOrder, blended.size(), [this, s, v, viewProj] {
                                   Apply(s, viewProj);
                                   DrawImmediate(v, {0, 1, 2, 0, 2, 3});
                               }});
        } else if (auto* lr = dynamic_cast<LineRenderer*>(r)) {
            // Shared so that copies of the queued closure refer to one ribbon instead of
            // duplicating its vertices.
            auto ribbon = std::make_shared<Ribbon>();
            ribbon->Build(lr->WorldPositions(), lr->startWidth, lr->endWidth, lr->startColor, lr->endColor, lr->loop, viewForward_);
            if (ribbon->indices.empty()) continue;
            DrawState s;
            s.color = colorOf(*r, mat);
            s.st = stOf(*r, mat);
            s.texture = mat.mainTexture.get();
            // Sorted by the average of its vertices, because world-space points may lie far from
            // the object's own position.
            Vector3 mid(0);
            for (auto& rv : ribbon->vertices) mid += rv.position;
            mid /= static_cast<float>(ribbon->vertices.size());
            blended.push_back({depthOf(mid), r->sortingOrder, blended.size(), [this, s, ribbon, viewProj] {
                                   std::vector<Vertex> v;
                                   for (auto& rv : ribbon->vertices) v.push_back(MakeVertex(rv.position, rv.uv, rv.color));
                                   Apply(s, viewProj);
                                   DrawImmediate(v, ribbon->indices);
                               }});
        } else if (auto* tr = dynamic_cast<TrailRenderer*>(r)) {
            auto ribbon = std::make_shared<Ribbon>();
            // Oldest point first: it carries the end width and colour.
            ribbon->Build(tr->DrawnPositions(), tr->endWidth, tr->startWidth, tr->endColor, tr->startColor, false, viewForward_);
            if (ribbon->indices.empty()) continue;
            DrawState s;
            s.color = colorOf(*r, mat);
            s.st = stOf(*r, mat);
            s.texture = mat.mainTexture.get();
            blended.push_back({depthOf(pos), r->sortingOrder, blended.size(), [this, s, ribbon, viewProj] {
                                   std::vector<Vertex> v;
                                   for (auto& rv : ribbon->vertices) v.push_back(MakeVertex(rv.position, rv.uv, rv.color));
                                   Apply(s, viewProj);
                                   DrawImmediate(v, ribbon->indices);
                               }});
        } else if (auto* ps = dynamic_cast<ParticleSystem*>(r)) {
            if (ps->particles().empty()) continue;
            std::vector<Vertex> v;
            std::vector<uint32_t> idx;
            for (const Particle& p : ps->particles()) {
                const float half = p.size * 0.5f;
                Color c = p.color;
                // Fades linearly with age: at 1.5 of a 2 second lifetime, 1 - 0.75 leaves a
                // quarter of the alpha. The lower bound avoids dividing by a zero lifetime.
                c.a *= 1.0f - Clamp01(p.age / std::max(p.lifetime, 1e-6f));
                // Offsets along the camera's right and up axes make each quad face the camera.
                const Vector3 rx = camRight * half, uy = camUp * half;
                // Indices are relative to the particle's first vertex: the third particle starts
                // at 8 and uses 8, 9, 10 and 8, 10, 11.
                const uint32_t b = static_cast<uint32_t>(v.size());
                v.push_back(MakeVertex(p.position - rx - uy, {0, 0}, c));
                v.push_back(MakeVertex(p.position + rx - uy, {1, 0}, c));
                v.push_back(MakeVertex(p.position + rx + uy, {1, 1}, c));
                v.push_back(MakeVertex(p.position - rx + uy, {0, 1}, c));
                idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
            }
            DrawState s;
            s.color = colorOf(*r, mat);
            s.st = stOf(*r, mat);
            s.texture = mat.mainTexture ? mat.mainTexture.get() : SoftDot();
            blended.push_back({depthOf(pos), r->sortingOrder, blended.size(), [this, s, v, idx, viewProj] {
                                   Apply(s, viewProj);
                                   DrawImmediate(v, idx);
                               }});
        }
    }

    // Blended things back to front, so nearer ones cover farther ones.
    std::stable_sort(blended.begin(), blended.end(), [](const Blended& a, const Blended& b) {
        // sortingOrder counts only between equal depths, where the lower one is drawn first and so
        // ends up underneath; after that the renderer order decides.
        if (a.depth != b.depth) return a.depth > b.depth;
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });
    gl::Enable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: alpha 0.5 over an opaque pixel gives 0.5
    // + 1 * 0.5 = 1, where the colour factors would give 0.75.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The depth test stays on, so opaque meshes still hide what is behind them, but blended draws
    // do not block one another.
    gl::DepthMask(GL_FALSE);
    for (auto& b : blended) b.draw();
    gl::DepthMask(GL_TRUE);
    gl::BindVertexArray(0);
    // The 2D pass draws in whole-screen pixels (clipped to the frame by the scissor).
    gl::Viewport(0, 0, width, height);
}

// Corners are in pixels from the bottom left and must go round the outline, as the two triangles
// share the diagonal from corner 0 to 2. The texture is kept as a raw pointer and read at the
// flush, so it must live until then.
void GLRenderer::Quad(const Vector2 corners[4], const Vector2 uvs[4], const Color colors[4], const Texture2D* texture) {
    if (!batch_.empty() && texture != batchTexture_) Flush2D();
    batchTexture_ = texture;
    const uint32_t b = static_cast<uint32_t>(batch_.size());
    for (int i = 0; i < 4; ++i) batch_.push_back(MakeVertex({corners[i].x, corners[i].y, 0}, uvs[i], colors[i]));
    batchIndices_.insert(batchIndices_.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

void GLRenderer::SetStencil(const StencilState& state) {
    // Quads already batched belong to the old state and must be drawn before it is replaced.
    Flush2D();
    stencil_ = state;
}

void GLRenderer::ClearStencil(int value) {
    // Earlier quads have to be tested against the old stencil values. The clear itself is limited
    // to the camera's frame by the scissor DrawScene left on.
    Flush2D();
    gl::StencilMask(0xFF);
    gl::ClearStencil(value);
    gl::Clear(GL_STENCIL_BUFFER_BIT);
}

void GLRenderer::Flush2D() {
    if (batch_.empty()) return;
    // The state needed is set again on each flush, so it does not depend on what was drawn before.
    gl::UseProgram(program_);
    gl::Disable(GL_DEPTH_TEST);
    gl::DepthMask(GL_FALSE);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const bool test = stencil_.compare != StencilCompare::Always && stencil_.compare != StencilCompare::Disabled;
    // Writing also needs the test enabled, because GL does not update the stencil buffer while it
    // is off; a write without a comparison therefore uses GL_ALWAYS.
    if (test || stencil_.writeReference) {
        gl::Enable(GL_STENCIL_TEST);
        gl::StencilFunc(test ? GlCompare(stencil_.compare) : GL_ALWAYS, stencil_.reference, static_cast<GLuint>(stencil_.readMask));
        // The reference is written only where the comparison passes. The depth test is off, so it
        // cannot reject anything.
        gl::StencilOp(GL_KEEP, GL_KEEP, stencil_.writeReference ? GL_REPLACE : GL_KEEP);
        gl::StencilMask(stencil_.writeReference ? 0xFF : 0x00);
    } else {
        gl::Disable(GL_STENCIL_TEST);
    }
    // With colorWrite off the quads leave the image untouched and can still mark the stencil
    // buffer.
    const GLboolean cw = stencil_.colorWrite ? GL_TRUE : GL_FALSE;
    gl::ColorMask(cw, cw, cw, cw);
    // Pixels to device coordinates: (0, 0) bottom left, (width, height) top right.
    Matrix4x4 proj(1.0f);
    // At a width of 800, x = 400 becomes 400 * 2 / 800 - 1 = 0, the centre. The lower bound of 1
    // avoids dividing by zero before a size is known or for an empty target.
    proj[0][0] = 2.0f / static_cast<float>(std::max(width_, 1));
    proj[1][1] = 2.0f / static_cast<float>(std::max(height_, 1));
    proj[3][0] = -1.0f;
    proj[3][1] = -1.0f;
    DrawState s;
    s.texture = batchTexture_;
    Apply(s, proj);
    DrawImmediate(batch_, batchIndices_);
    batch_.clear();
    batchIndices_.clear();
    // Masks and stencil test are reset for whoever draws next; blending stays on and depth testing
    // and writing stay off.
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::StencilMask(0xFF);
    gl::Disable(GL_STENCIL_TEST);
    gl::BindVertexArray(0);
}

// Reads from the framebuffer currently bound, so call Flush2D first or the quads still batched
// will be absent from the image.
void GLRenderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // GL returns the bottom row first, so the rows are reversed: at height 3, output row 0 comes
    // from raw row 2.
    for (int y = 0; y < height; ++y) std::copy_n(raw.begin() + static_cast<size_t>(height - 1 - y) * row, row, rgba.begin() + y * row);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

}  // namespace engine
