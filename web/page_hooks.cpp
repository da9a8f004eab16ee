// What the page's scripts (and its browser tests) may ask the running program: a stored int,
// the active scene, the frame count, where a UI object shows, where an object stands and what a
// label says. Read-only;
// they change nothing.
#include <emscripten.h>

#include <string>

#include "engine/core/world.h"
#include "engine/store/store.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE int playbox_stored_int(const char* key, int missing) {
  return engine::store().getInt(key, missing);
}

EMSCRIPTEN_KEEPALIVE const char* playbox_active_scene() {
  static std::string name;
  name = engine::world().activeSceneName();
  return name.c_str();
}

EMSCRIPTEN_KEEPALIVE int playbox_frames() {
  return engine::world().time().frameCount();
}

/// The centre of an active UI object by name or path, as fractions of the picture from its
/// top-left corner, in out[0], out[1]. 0 when no such object shows.
EMSCRIPTEN_KEEPALIVE int playbox_object_centre(const char* name, float* out) {
  engine::World& w = engine::world();
  const engine::Object* o = w.find(name);
  if (!o || !o->activeInHierarchy()) return 0;
  const std::optional<engine::Vec2> c = engine::ui::screenCentre(*o);
  if (!c || w.screen().width <= 0 || w.screen().height <= 0) return 0;
  out[0] = c->x / float(w.screen().width);
  out[1] = 1.0f - c->y / float(w.screen().height);
  return 1;
}

/// The world position of an object by name or path in out[0..2]; 0 when there is none.
EMSCRIPTEN_KEEPALIVE int playbox_object_position(const char* name, float* out) {
  const engine::Object* o = engine::world().find(name);
  if (!o) return 0;
  const engine::Vec3 p = o->transform().position();
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
  return 1;
}

/// The text of a UI label by name or path; "" when there is none.
EMSCRIPTEN_KEEPALIVE const char* playbox_object_text(const char* name) {
  static std::string text;
  const engine::Object* o = engine::world().find(name);
  const engine::ui::Text* t = o ? o->getComponent<engine::ui::Text>() : nullptr;
  text = t ? t->text() : "";
  return text.c_str();
}
}
