#pragma once

#include <string>

struct SDL_Renderer;
struct SDL_Surface;

namespace engine::sdl {

// Writes what the renderer last drew (its whole output) as a PNG file. The file is written
// beside its final name first and renamed, so a reader never sees half a picture.
// Returns false, with the reason logged, when it cannot be read back or written.
bool saveRendererPng(SDL_Renderer* renderer, const std::string& path);

// Writes a surface as a PNG file, with the same all-or-nothing rename.
bool saveSurfacePng(SDL_Surface* surface, const std::string& path);

}  // namespace engine::sdl
