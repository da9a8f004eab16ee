// Private to the GL renderer: the GL entry points (through libepoxy; WebGL 2 in the browser) and
// small helpers for shaders and errors. Nothing outside engine/render/gl and engine/platform
// includes this.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// OpenGL ES spells it with the float suffix only.
#define glClearDepth glClearDepthf
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace engine::render::gl {

/// Compiles and links a program from shader bodies written in the GLES 3.0 subset; the version
/// line is prepended here. Returns 0 (and logs the compiler's message) on failure.
GLuint buildProgram(const char* name, const char* vertexBody, const char* fragmentBody);

/// Logs the first GL error seen at `where` (once per place), so a broken driver shows up in the
/// log without flooding it.
void checkError(const char* where);

}  // namespace engine::render::gl
