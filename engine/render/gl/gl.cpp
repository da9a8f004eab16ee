// Shader building and GL error reporting.
#include "engine/render/gl/gl.h"

#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine::render::gl {
namespace {

// Desktop GL 3.3 core; the bodies use only what GLES 3.0 also has, so WebGL 2 (and an Android
// back end) swaps this line for "#version 300 es" and a default precision.
#ifdef __EMSCRIPTEN__
constexpr const char* kVersionLine = "#version 300 es\nprecision highp float;\n";
#else
constexpr const char* kVersionLine = "#version 330 core\n";
#endif

GLuint compile(const char* name, GLenum type, const char* body) {
  GLuint shader = glCreateShader(type);
  const char* sources[] = {kVersionLine, body};
  glShaderSource(shader, 2, sources, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string message(size_t(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, message.data());
    log(std::string("Shader ") + name + (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
        " does not compile: " + message.c_str());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint buildProgram(const char* name, const char* vertexBody, const char* fragmentBody) {
  GLuint vs = compile(name, GL_VERTEX_SHADER, vertexBody);
  GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragmentBody);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string message(size_t(length > 1 ? length : 1), '\0');
    glGetProgramInfoLog(program, length, nullptr, message.data());
    log(std::string("Shader ") + name + " does not link: " + message.c_str());
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

void checkError(const char* where) {
#ifdef __EMSCRIPTEN__
  // In a browser each glGetError waits for the GPU process, and WebGL reports its errors in the
  // console itself: each place is checked once, when it first runs.
  static std::set<std::string> checked;
  if (!checked.insert(where).second) return;
#endif
  GLenum e = glGetError();
  if (e == GL_NO_ERROR) return;
  while (glGetError() != GL_NO_ERROR) {
  }
  static std::set<std::string> reported;
  if (reported.insert(where).second)
    log(std::string("GL error ") + std::to_string(e) + " at " + where);
}

}  // namespace engine::render::gl
