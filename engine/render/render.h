// The render module in one include: cameras, sprites, meshes, materials, lights, world text.
#pragma once

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/picture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
