/*
 * Ties the key names used in scene and prefab files to data members of the render components. A
 * Reflect call names each type, Base brings in the fields shared through Renderer, and each Field
 * pairs a key with a pointer to a member. The keys belong to the file format: a member can be
 * renamed in C++ alone, but a changed key no longer matches files already saved.
 */
#include "engine/render/RenderComponents.h"

#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Registry.h"

namespace engine {

void RegisterRenderComponents() {
    Reflect<Camera>("Camera")
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("skyGradient", &Camera::skyGradient)
        .Field("skyTop", &Camera::skyTop)
        .Field("skyBottom", &Camera::skyBottom)
        .Field("minAspect", &Camera::minAspect)
        .Field("maxAspect", &Camera::maxAspect);
    // The key "mesh" goes to sharedMesh, since mesh() on this class is a method that may make a
    // fresh copy.
    Reflect<MeshFilter>("MeshFilter").Field("mesh", &MeshFilter::sharedMesh);
    // Listed once here and picked up by the derived types through Base. "material" sets
    // sharedMaterial, so renderers can share one asset until material() clones it for one of them.
    // Property blocks have no key here.
    Reflect<Renderer>("Renderer").Field("material", &Renderer::sharedMaterial).Field("sortingOrder", &Renderer::sortingOrder);
    Reflect<MeshRenderer>("MeshRenderer").Base<Renderer>().Field("mesh", &MeshRenderer::mesh).Field("color", &MeshRenderer::color);
    Reflect<SpriteRenderer>("SpriteRenderer")
        .Base<Renderer>()
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY);
    Reflect<LineRenderer>("LineRenderer")
        .Base<Renderer>()
        .Field("positions", &LineRenderer::positions_)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor);
    Reflect<TrailRenderer>("TrailRenderer")
        .Base<Renderer>()
        .Field("time", &TrailRenderer::time)
        .Field("startWidth", &TrailRenderer::startWidth)
        .Field("endWidth", &TrailRenderer::endWidth)
        .Field("startColor", &TrailRenderer::startColor)
        .Field("endColor", &TrailRenderer::endColor)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("emitting", &TrailRenderer::emitting);
    // The three MinMaxCurve fields go through their own FieldTraits, so "startSpeed": 3 is a
    // constant and [1, 3] a range. Live particles, elapsed time and the playing flags have no key:
    // they are run-time state.
    Reflect<ParticleSystem>("ParticleSystem")
        .Base<Renderer>()
        .Field("duration", &ParticleSystem::duration)
        .Field("loop", &ParticleSystem::loop)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("burstCount", &ParticleSystem::burstCount)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("maxParticles", &ParticleSystem::maxParticles);
}

}  // namespace engine
