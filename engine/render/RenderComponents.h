#pragma once
// Registers the render components and their editor-set fields, so scenes and prefabs can name them:
//   Camera          orthographicSize, nearClipPlane, farClipPlane, backgroundColor, skyGradient, skyTop, skyBottom
//   MeshFilter      mesh (a primitive name)
//   MeshRenderer    material, mesh, color, sortingOrder
//   SpriteRenderer  material, sprite, color, flipX, flipY, sortingOrder
//   LineRenderer    material, positions, useWorldSpace, loop, startWidth, endWidth, startColor, endColor, sortingOrder
//   TrailRenderer   material, time, startWidth, endWidth, startColor, endColor, minVertexDistance, emitting, sortingOrder
//   ParticleSystem  material, duration, loop, playOnAwake, burstCount, rateOverTime, startLifetime, startSpeed,
//                   startSize, startColor, gravityModifier, shapeRadius, maxParticles, sortingOrder
// The shared fields come from the abstract base "Renderer".
namespace engine {

void RegisterRenderComponents();

}  // namespace engine
