// The engine's gallery: a scene that shows one of everything the engine draws and answers to
// (sprites, lit meshes, world and UI text, every control, particles, a click sound).
#pragma once

namespace engine {

/// Registers the scene "Gallery" (build index 100). Safe to call more than once.
void registerGalleryScene();

}  // namespace engine
