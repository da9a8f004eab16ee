// The tween system: a slot pool of tween records per world, stepped after the frame steps.
//
// Sections: records - the system (pool, stepping, control) - Tween handle methods - creation
// helpers - tweens by target.
//
// A record's `position` is seconds played across all loops (delay excluded); the value shown
// is derived from it alone, so stepping, going backwards and jumping share one path.
#include "engine/tween/tween.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace engine {
namespace {

// ---------------------------------------------------------------------------------------------
// Records

enum class Property : uint8_t { Position, LocalPosition, Rotation, LocalRotation, Scale, Custom };

// Rarely used parts, kept out of the stepped array so 10k tweens stay cache-friendly.
struct Extras {
  // get fills and set reads an array of four floats, whatever number of channels the value has.
  std::function<void(float*)> get;
  std::function<void(const float*)> set;
  // When set, this replaces the record's ease.
  std::shared_ptr<const Curve> curve;
  std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onRewind, onKill;
};

// Frame times summed in floats fall a hair short of a tween's length; this close counts as there.
constexpr float kEndSlack = 1e-5f;

// Process-wide, so a handle from an earlier world (an earlier test) never names a new tween.
uint32_t gNextGeneration = 1;

// Whole loops in `pos`, kept inside int even for absurdly short endless tweens.
int loopIndex(float pos, float duration) {
  // The slack counts a loop as finished when the sum falls just short: 0.999995 s of a 1 s loop
  // gives 1. Clamping comes before the cast because a double too large for int has no defined
  // conversion.
  double loops = std::floor((double(pos) + kEndSlack) / double(duration));
  return loops > 1e9 ? 1000000000 : int(loops);
}

struct Record {
  uint32_t generation = 0;  // 0: free slot
  Property property = Property::Custom;
  uint8_t axes = 7;  // bit per axis for transforms; all four channels for custom values
  RotateMode rotateMode = RotateMode::Shortest;
  Ease ease = Ease::OutQuad;
  LoopType loopType = LoopType::Restart;
  bool relative = false, isFrom = false, autoKill = true, unscaled = false;
  // These tell a tween that never had a target or guard from one whose target or guard has died.
  // Only the second kind is dropped.
  bool hasTarget = false, hasGuard = false;
  bool captured = false;  // start and end values read
  bool begun = false;     // delay over for the current run
  // Stays set through restart() and rewind(), so onStart runs at most once in a tween's life.
  bool startFired = false;
  bool playing = true, backwards = false;
  bool fresh = false;  // made during this frame's stepping: first step next frame
  int loops = 1;       // -1 forever
  float overshoot = kDefaultOvershoot;
  // duration is the length of one loop. delayElapsed counts up only until the run has begun.
  float duration = 0, delay = 0, delayElapsed = 0, position = 0;
  // `to` is the caller's value as given. capture() derives start and end from it once, and apply()
  // blends only between those two.
  float to[4] = {}, start[4] = {}, end[4] = {};
  Ref<Object> target;
  Ref<Component> guard;
  std::unique_ptr<Extras> extras;

  float total() const {
    return loops < 0 ? std::numeric_limits<float>::infinity() : duration * float(loops);
  }
  // A zero-length tween has position 0 and total 0 from the outset, so the captured flag keeps it
  // from counting as finished before its values are read. No slack is needed, since moveTo() snaps
  // the position to the exact total.
  bool atEnd() const { return captured && loops >= 0 && position >= total(); }
  int loopsDone(float pos) const {
    // At the very end the answer is the loop count itself, which also covers a zero-length tween
    // without dividing by its duration.
    if (loops >= 0 && pos >= total()) return loops;
    if (duration <= 0) return 0;
    return loopIndex(pos, duration);
  }
};

Extras& extrasOf(Record& r) {
  if (!r.extras) r.extras = std::make_unique<Extras>();
  return *r.extras;
}

bool targetsAlive(const Record& r) {
  if (r.hasTarget && !r.target.get()) return false;
  if (r.hasGuard && !r.guard.get()) return false;
  return true;
}

// Fills x, y and z for a transform and leaves the fourth channel alone, so callers pass a zeroed
// array. Precondition: a transform property has a live target.
void readValue(const Record& r, float* out) {
  if (r.property == Property::Custom) {
    if (r.extras && r.extras->get) r.extras->get(out);
    return;
  }
  Transform& tr = r.target.get()->transform();
  Vec3 v;
  switch (r.property) {
    case Property::Position:
      v = tr.position();
      break;
    case Property::LocalPosition:
      v = tr.localPosition();
      break;
    case Property::Rotation:
      v = tr.eulerAngles();
      break;
    case Property::LocalRotation:
      v = tr.localEulerAngles();
      break;
    case Property::Scale:
      v = tr.localScale();
      break;
    case Property::Custom:
      break;
  }
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

void writeValue(const Record& r, const float* in) {
  if (r.property == Property::Custom) {
    if (r.extras && r.extras->set) r.extras->set(in);
    return;
  }
  Transform& tr = r.target.get()->transform();
  float v[4] = {in[0], in[1], in[2], 0};
  // Reading the other axes back at write time lets a moveX and a moveY run on one object together:
  // each changes its own axis and passes on what the other last wrote.
  if (r.axes != 7) {  // one axis: the others keep whatever they are now
    float cur[4] = {};
    readValue(r, cur);
    for (int i = 0; i < 3; ++i)
      if (!(r.axes & (1 << i))) v[i] = cur[i];
  }
  Vec3 value{v[0], v[1], v[2]};
  switch (r.property) {
    case Property::Position:
      tr.setPosition(value);
      break;
    case Property::LocalPosition:
      tr.setLocalPosition(value);
      break;
    case Property::Rotation:
      tr.setEulerAngles(value);
      break;
    case Property::LocalRotation:
      tr.setLocalEulerAngles(value);
      break;
    case Property::Scale:
      tr.setLocalScale(value);
      break;
    case Property::Custom:
      break;
  }
}

// Reads the start value and settles the end value (relative, from, shortest turn).
void capture(Record& r) {
  if (r.captured) return;
  r.captured = true;
  float cur[4] = {};
  readValue(r, cur);
  for (int i = 0; i < 4; ++i) {
    // With a current value of 5 and a given 2, a plain tween runs 5 to 2 and a relative one 5 to
    // 7. With from() they run 2 to 5 and 7 to 5.
    float given = r.relative ? cur[i] + r.to[i] : r.to[i];
    r.start[i] = r.isFrom ? given : cur[i];
    r.end[i] = r.isFrom ? cur[i] : given;
  }
  bool rotation = r.property == Property::Rotation || r.property == Property::LocalRotation;
  // Restating one end as the other plus the angle difference lets the plain blend in apply() cross
  // the wrap point. In a from() tween the start is the one adjusted, because the end is the
  // object's own current angle. Relative turns are skipped and keep their full size.
  if (rotation && r.rotateMode == RotateMode::Shortest && !r.relative)
    for (int i = 0; i < 3; ++i) {
      if (r.isFrom)
        r.start[i] = r.end[i] + mathf::deltaAngle(r.end[i], r.start[i]);
      else
        r.end[i] = r.start[i] + mathf::deltaAngle(r.start[i], r.end[i]);
    }
}

float easedFraction(const Record& r, float f) {
  if (r.extras && r.extras->curve) {
    const Curve& c = *r.extras->curve;
    // The curve's own time range is stretched over the loop: with keys from 2 to 6, a fraction of
    // 0.25 reads the curve at 3.
    return c.evaluate(c.startTime() + f * (c.endTime() - c.startTime()));
  }
  return ease(r.ease, f, r.overshoot);
}

// Shows the value for the record's position.
void apply(const Record& r) {
  int loop;
  float fraction;
  if (r.duration <= 0) {
    // With no length there is only the end to show, so the last loop is taken as complete. A yoyo
    // of two loops therefore lands back on its start value.
    loop = (r.loops < 0 ? 1 : r.loops) - 1;
    fraction = 1;
  } else {
    // Subtracting the slack cancels what loopIndex() adds, so the picture changes loop at the
    // boundary itself and not slightly before it. With 1 s loops, position 1.25 gives loop 1 and
    // local time 0.25.
    loop = loopIndex(r.position - kEndSlack, r.duration);
    float local = r.position - float(loop) * r.duration;
    // At the exact end the index is one past the last loop. Without this step the tween would
    // finish showing the start of a loop that does not exist.
    if (r.loops >= 0 && loop >= r.loops) {
      loop = r.loops - 1;
      local = r.duration;
    }
    fraction = local / r.duration;
  }
  // Odd loops mirror the time before easing, so the way back retraces the way out exactly.
  if (r.loopType == LoopType::Yoyo && (loop & 1)) fraction = 1 - fraction;
  float amount = easedFraction(r, fraction);
  // Each finished loop adds one whole change: from 0 to 10, halfway through the third loop, the
  // amount is 2.5 and the value 25.
  if (r.loopType == LoopType::Incremental) amount += float(loop);
  float v[4];
  // The amount is not clamped, because back and elastic easings and custom curves may leave 0..1.
  for (int i = 0; i < 4; ++i) v[i] = r.start[i] + (r.end[i] - r.start[i]) * amount;
  writeValue(r, v);
}

// ---------------------------------------------------------------------------------------------
// The system

class TweenSystem : public System {
 public:
  Record* find(Tween t) {
    // Free slots carry generation 0, so a handle with generation 0 has to be refused before the
    // comparison or it would match one.
    if (t.generation() == 0 || t.index() >= records_.size()) return nullptr;
    Record& r = records_[t.index()];
    return r.generation == t.generation() ? &r : nullptr;
  }

  // Reuses the most recently freed slot, or grows the pool. Growing may move the records, so a
  // Record reference must not be kept across a call that can create tweens.
  Tween create(Record&& init) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = uint32_t(records_.size());
      records_.emplace_back();
    }
    Record& r = records_[index];
    r = std::move(init);
    // Set after the move, which overwrites the whole record. Zero is skipped when the counter
    // wraps, as it marks a free slot.
    r.generation = gNextGeneration++;
    if (gNextGeneration == 0) gNextGeneration = 1;
    // A reused slot may lie ahead of the stepping loop, which would then step the new tween in the
    // same frame it was made.
    if (stepping_) {
      r.fresh = true;
      freshList_.push_back(index);
    }
    ++alive_;
    return Tween(index, r.generation);
  }

  // Frees the slot; onKill runs after the slot is free, so it may make or kill tweens.
  void release(uint32_t index, bool runOnKill) {
    Record& r = records_[index];
    if (!r.generation) return;
    // Taken out first, since resetting the record would destroy the onKill callback that is still
    // to run.
    std::unique_ptr<Extras> extras = std::move(r.extras);
    r = Record{};
    free_.push_back(index);
    --alive_;
    if (runOnKill && extras && extras->onKill) extras->onKill();
  }

  bool same(uint32_t index, uint32_t generation) const {
    return index < records_.size() && records_[index].generation == generation;
  }

  // Runs one of the record's callbacks; false when the tween is gone afterwards.
  bool fire(uint32_t index, std::function<void()> Extras::*which) {
    Record& r = records_[index];
    uint32_t gen = r.generation;
    if (!r.extras || !(r.extras.get()->*which)) return true;
    std::function<void()> call = r.extras.get()->*which;  // the callback may replace itself
    call();
    return same(index, gen);
  }

  // Moves to `pos` and runs the callbacks that crossing it calls for.
  void moveTo(uint32_t index, float pos) {
    Record& r = records_[index];
    uint32_t gen = r.generation;
    float total = r.total();
    float old = r.position;
    // An endless tween has an infinite total and so never reaches its end. Snapping to the total
    // or to 0 removes the leftover slack.
    bool reachedEnd = !r.backwards && pos >= total - kEndSlack;
    bool reachedStart = r.backwards && pos <= kEndSlack;
    if (reachedEnd) pos = total;
    if (reachedStart) pos = 0;
    r.position = pos;
    // Stopped before any callback runs, so that a callback can start the tween again and have that
    // stick.
    if (reachedEnd || reachedStart) r.playing = false;
    // Counts every loop a long step passes: 0.25 s into a tween of 0.1 s loops gives two
    // onStepComplete calls. Playing backwards reports none.
    int crossed = r.backwards ? 0 : r.loopsDone(pos) - r.loopsDone(old);
    apply(r);
    if (!same(index, gen)) return;
    if (!fire(index, &Extras::onUpdate)) return;
    for (int i = 0; i < crossed; ++i)
      if (!fire(index, &Extras::onStepComplete)) return;
    if (reachedEnd) {
      if (!fire(index, &Extras::onComplete)) return;
      // An onComplete that restarted the tween has set playing again, and this check then spares
      // it from auto-kill. Reaching the start backwards never auto-kills.
      if (records_[index].autoKill && !records_[index].playing) release(index, true);
    } else if (reachedStart) {
      fire(index, &Extras::onRewind);
    }
  }

  // Ends the delay and reads the start value; false when the tween is gone afterwards.
  bool begin(uint32_t index) {
    Record& r = records_[index];
    r.begun = true;
    capture(r);
    if (r.startFired) return true;
    r.startFired = true;
    return fire(index, &Extras::onStart);
  }

  void update() override {
    Time& time = engine::world().time();
    const float scaled = time.deltaTime(), unscaled = time.unscaledDeltaTime();
    stepping_ = true;
    // The count is fixed up front, so tweens appended by callbacks wait for the next frame. The
    // fresh flag does the same for those put into reused slots.
    const size_t n = records_.size();
    for (size_t i = 0; i < n; ++i) {
      Record& r = records_[i];
      if (!r.generation || r.fresh) continue;
      if (!targetsAlive(r)) {  // paused and kept tweens go too, or they would pile up
        // No onKill here: a tween whose target or guard is gone ends silently.
        release(uint32_t(i), false);
        continue;
      }
      if (!r.playing) continue;
      // The chosen clock drives the delay as well as the tween.
      float dt = r.unscaled ? unscaled : scaled;
      if (!r.begun) {
        if (r.backwards) {  // nothing played yet: already at the start
          r.playing = false;
          continue;
        }
        r.delayElapsed += dt;
        if (r.delayElapsed < r.delay) continue;
        // The time left over after the delay is played at once: a delay of 0.5 reached at 0.52
        // starts the tween 0.02 s in.
        dt = r.delayElapsed - r.delay;
        uint32_t gen = r.generation;
        if (!begin(uint32_t(i)) || !same(uint32_t(i), gen)) continue;
      }
      // Looked up again because onStart may have grown the pool and moved the records.
      Record& live = records_[i];
      // A zero-length tween passes even with dt 0, since it needs no time to finish.
      if (dt <= 0 && live.total() > 0) continue;  // paused clock: nothing moves, no callbacks
      moveTo(uint32_t(i), live.backwards ? live.position - dt : live.position + dt);
    }
    // Cleared only after the whole pass, so that no tween made in it can be stepped early.
    for (uint32_t index : freshList_)
      if (index < records_.size()) records_[index].fresh = false;
    freshList_.clear();
    stepping_ = false;
  }

  // Jumps to the end with the completion callbacks (and auto-kill).
  void completeNow(uint32_t index) {
    Record& r = records_[index];
    if (r.loops < 0 || r.atEnd()) return;  // endless, or already there: nothing to complete
    uint32_t gen = r.generation;
    // A tween still in its delay is started first, so its values are read and onStart comes before
    // the completion callbacks.
    if (!r.begun && !begin(index)) return;
    // begin() also returns true when onStart had already fired, so the slot is checked separately.
    if (!same(index, gen)) return;
    Record& live = records_[index];
    live.backwards = false;
    // Loops not yet reported are reported now: with 3 loops and 1 done, onStepComplete runs twice,
    // then onComplete. onUpdate is not called on this path.
    int crossed = live.loops - live.loopsDone(live.position);
    live.position = live.total();
    live.playing = false;
    apply(live);
    if (!same(index, gen)) return;
    for (int i = 0; i < crossed; ++i)
      if (!fire(index, &Extras::onStepComplete)) return;
    if (!fire(index, &Extras::onComplete)) return;
    if (records_[index].autoKill && !records_[index].playing) release(index, true);
  }

  std::vector<Record> records_;
  std::vector<uint32_t> free_;
  std::vector<uint32_t> freshList_;
  bool stepping_ = false;
  int alive_ = 0;
};

// Kills through the system that holds the tween (a target's world may not be the current one).
void killIn(TweenSystem& s, const Tween& t, bool complete) {
  Record* r = s.find(t);
  if (!r) return;
  if (!targetsAlive(*r)) {
    s.release(t.index(), false);
    return;
  }
  // An endless tween cannot complete, so it is killed at its present value.
  if (complete) s.completeNow(t.index());
  // Completion may already have auto-killed the tween, and releasing by index alone could then hit
  // a new tween in the same slot.
  if (s.find(t)) s.release(t.index(), true);
}

// Sets playing on each live tween of the list that can move in its direction.
int setPlaying(TweenSystem& s, const std::vector<Tween>& list, bool on) {
  int n = 0;
  for (const Tween& t : list)
    if (Record* r = s.find(t)) {
      // Forwards a tween is stuck at its end, backwards at its start. A stuck tween stays stopped
      // but is still counted, so the result is the number of live tweens found.
      bool stuck = r->backwards ? (r->begun && r->position <= 0) : r->atEnd();
      r->playing = on && !stuck;
      ++n;
    }
  return n;
}

TweenSystem* currentSystem() {
  return engine::world().findSystem<TweenSystem>();
}

// The live record behind a handle, in the current world; a record whose target died is
// ended here so no call reaches a dead object.
Record* lookup(const Tween& t, TweenSystem** system = nullptr) {
  TweenSystem* s = currentSystem();
  if (!s) return nullptr;
  // Generations are unique across worlds, so a tween held by another world is simply not found and
  // the handle methods do nothing.
  Record* r = s->find(t);
  if (!r) return nullptr;
  if (!targetsAlive(*r)) {
    s->release(t.index(), false);
    return nullptr;
  }
  if (system) *system = s;
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tween handle methods

Tween Tween::setEase(Ease e) const {
  if (Record* r = lookup(*this)) {
    r->ease = e;
    // The curve has to go, because easedFraction() prefers it over the ease. An overshoot set
    // earlier is kept.
    if (r->extras) r->extras->curve.reset();
  }
  return *this;
}

Tween Tween::setEase(Ease e, float overshoot) const {
  if (Record* r = lookup(*this)) {
    r->ease = e;
    r->overshoot = overshoot;
    if (r->extras) r->extras->curve.reset();
  }
  return *this;
}

Tween Tween::setEase(const Curve& curve) const {
  if (Record* r = lookup(*this)) {
    if (curve.empty()) {
      log("tween: empty ease curve ignored");
      return *this;
    }
    // The tween holds its own copy, so later changes to the caller's curve do not reach it.
    extrasOf(*r).curve = std::make_shared<const Curve>(curve);
  }
  return *this;
}

Tween Tween::setDelay(float seconds) const {
  // The delay is read only until the run begins, so a later change matters only after restart()
  // with the delay, or rewind().
  if (Record* r = lookup(*this)) r->delay = seconds > 0 ? seconds : 0;
  return *this;
}

Tween Tween::setLoops(int count, LoopType type) const {
  if (Record* r = lookup(*this)) {
    // Zero means one loop and any negative count means endless.
    r->loops = count < 0 ? -1 : (count == 0 ? 1 : count);
    // Endless loops would make the total infinite while no loop takes any time, so the tween could
    // never reach its end.
    if (r->loops < 0 && r->duration <= 0) {
      log("tween: endless loops of a zero-length tween play once");
      r->loops = 1;
    }
    r->loopType = type;
  }
  return *this;
}

Tween Tween::setRelative(bool relative) const {
  if (Record* r = lookup(*this)) {
    if (r->captured)
      log("tween: setRelative after the tween started has no effect");
    else
      r->relative = relative;
  }
  return *this;
}

Tween Tween::from() const {
  TweenSystem* s = nullptr;
  if (Record* r = lookup(*this, &s)) {
    if (r->captured) {
      log("tween: from() after the tween started has no effect");
      return *this;
    }
    // Capturing at once makes the object jump to the given value now, even while a delay is
    // pending. Anything that affects the captured values, such as setRelative(), must therefore be
    // called before from().
    r->isFrom = true;
    capture(*r);
    apply(*r);
  }
  return *this;
}

Tween Tween::setAutoKill(bool autoKill) const {
  // Looked at only when the tween completes: turning it on for one that has already finished does
  // not release it.
  if (Record* r = lookup(*this)) r->autoKill = autoKill;
  return *this;
}

Tween Tween::setUnscaledTime(bool unscaled) const {
  if (Record* r = lookup(*this)) r->unscaled = unscaled;
  return *this;
}

Tween Tween::onStart(std::function<void()> f) const {
  // A second call replaces the earlier callback. One set after the tween has started is not run.
  if (Record* r = lookup(*this)) extrasOf(*r).onStart = std::move(f);
  return *this;
}
Tween Tween::onUpdate(std::function<void()> f) const {
  if (Record* r = lookup(*this)) extrasOf(*r).onUpdate = std::move(f);
  return *this;
}
Tween Tween::onStepComplete(std::function<void()> f) const {
  if (Record* r = lookup(*this)) extrasOf(*r).onStepComplete = std::move(f);
  return *this;
}
Tween Tween::onComplete(std::function<void()> f) const {
  if (Record* r = lookup(*this)) extrasOf(*r).onComplete = std::move(f);
  return *this;
}
Tween Tween::onRewind(std::function<void()> f) const {
  if (Record* r = lookup(*this)) extrasOf(*r).onRewind = std::move(f);
  return *this;
}
Tween Tween::onKill(std::function<void()> f) const {
  if (Record* r = lookup(*this)) extrasOf(*r).onKill = std::move(f);
  return *this;
}

void Tween::play() const {
  TweenSystem* s = nullptr;
  if (lookup(*this, &s)) setPlaying(*s, {*this}, true);
}

Tween Tween::pause() const {
  // update() skips a paused tween before its delay is counted, so the delay stands still too.
  if (Record* r = lookup(*this)) r->playing = false;
  return *this;
}

void Tween::playForward() const {
  if (Record* r = lookup(*this)) {
    r->backwards = false;
    // If the delay is not over yet, it carries on from where it was.
    if (!r->atEnd()) r->playing = true;
  }
}

void Tween::playBackwards() const {
  if (Record* r = lookup(*this)) {
    r->backwards = true;
    // Before the run begins there is nothing to play back, so the tween just stops.
    r->playing = r->begun && r->position > 0;
  }
}

void Tween::restart(bool includeDelay) const {
  if (Record* r = lookup(*this)) {
    r->position = 0;
    r->backwards = false;
    r->playing = true;
    // Without includeDelay, a tween that has begun replays at once, while one still waiting keeps
    // the delay it has already served.
    if (includeDelay) {
      r->begun = false;
      r->delayElapsed = 0;
    }
    // The captured start and end are reused, not read again, so a restart repeats the same
    // movement even if the object has been moved since.
    if (r->captured) apply(*r);
  }
}

void Tween::rewind() const {
  TweenSystem* s = nullptr;
  if (Record* r = lookup(*this, &s)) {
    r->position = 0;
    r->backwards = false;
    r->playing = false;
    r->begun = false;
    r->delayElapsed = 0;
    if (r->captured) apply(*r);
    // Runs even if the tween was already at its start.
    s->fire(index_, &Extras::onRewind);
  }
}

// Jumps to a position counted over all loops: with 3 loops of 2 s, 5 lands halfway through the
// third. It ends any delay, and may thereby run onStart, but calls no update, step or completion
// callback and does not auto-kill at the end.
void Tween::gotoTime(float seconds, bool andPlay) const {
  TweenSystem* s = nullptr;
  if (Record* r = lookup(*this, &s)) {
    if (!r->begun && !s->begin(index_)) return;
    Record* live = s->find(*this);
    if (!live) return;
    float total = live->total();
    live->position = seconds < 0 ? 0 : (seconds > total ? total : seconds);
    apply(*live);
    bool stuck = live->backwards ? live->position <= 0 : live->atEnd();
    // Asking to play from a position with nothing left in the current direction leaves the tween
    // stopped.
    live->playing = andPlay && !stuck;
  }
}

void Tween::complete() const {
  TweenSystem* s = nullptr;
  if (lookup(*this, &s)) s->completeNow(index_);
}

void Tween::kill(bool complete) const {
  if (TweenSystem* s = currentSystem()) killIn(*s, *this, complete);
}

bool Tween::isActive() const {
  // Paused tweens and finished ones kept with auto-kill off count as active.
  return lookup(*this) != nullptr;
}
bool Tween::isPlaying() const {
  Record* r = lookup(*this);
  return r && r->playing;
}
bool Tween::isComplete() const {
  Record* r = lookup(*this);
  // An auto-killed tween is no longer found and reads false, so polling this after the end needs
  // setAutoKill(false).
  return r && r->atEnd();
}
bool Tween::isBackwards() const {
  Record* r = lookup(*this);
  return r && r->backwards;
}
float Tween::elapsed() const {
  Record* r = lookup(*this);
  // Seconds over all loops without the delay, whereas duration() gives the length of one loop.
  return r ? r->position : 0;
}
float Tween::duration() const {
  Record* r = lookup(*this);
  return r ? r->duration : 0;
}
int Tween::completedLoops() const {
  Record* r = lookup(*this);
  return r ? r->loopsDone(r->position) : 0;
}

// ---------------------------------------------------------------------------------------------
// Creation helpers

namespace tween {
namespace {

World& worldOf(const Ref<Object>& target) {
  Object* o = target.get();
  // With no live target the tween goes into the current world.
  return o ? o->world() : engine::world();
}

Tween make(Ref<Object> target, Property property, uint8_t axes, Vec3 to, float duration,
           RotateMode mode = RotateMode::Shortest) {
  if (!target.get()) {
    log("tween: no target object");
    return {};
  }
  // Written as a negated test so that NaN is caught too. A NaN length would never compare as
  // reached.
  if (!(duration >= 0)) {
    log("tween: negative duration, using 0");
    duration = 0;
  }
  Record r;
  r.property = property;
  r.axes = axes;
  r.rotateMode = mode;
  r.duration = duration;
  r.to[0] = to.x;
  r.to[1] = to.y;
  r.to[2] = to.z;
  r.target = target;
  r.hasTarget = true;
  // Nothing is read from the target yet, so the caller can still chain settings before the first
  // step.
  return worldOf(target).system<TweenSystem>().create(std::move(r));
}

Tween makeCustom(Ref<Object> target, Ref<Component> guard, std::function<void(float*)> get,
                 std::function<void(const float*)> set, const float* to, int channels,
                 float duration) {
  if (!(duration >= 0)) {
    log("tween: negative duration, using 0");
    duration = 0;
  }
  Record r;
  r.property = Property::Custom;
  r.duration = duration;
  // Precondition: at most four channels. Unused ones stay 0 at both ends and blend to 0.
  for (int i = 0; i < channels; ++i) r.to[i] = to[i];
  // The target is optional here. Without a live one the tween runs until it ends or is killed, and
  // the by-target functions do not find it, though killAll() does.
  r.hasTarget = bool(target.get());
  r.target = target;
  r.hasGuard = bool(guard.get());
  r.guard = guard;
  Extras& x = extrasOf(r);
  x.get = std::move(get);
  x.set = std::move(set);
  return worldOf(target).system<TweenSystem>().create(std::move(r));
}

}  // namespace

Tween move(Ref<Object> t, Vec3 to, float d) {
  return make(t, Property::Position, 7, to, d);
}
Tween moveX(Ref<Object> t, float to, float d) {
  // The mask has bit 1 for x, 2 for y and 4 for z, and 7 means all three. The zeros for the other
  // axes are blended like the rest but dropped by writeValue().
  return make(t, Property::Position, 1, {to, 0, 0}, d);
}
Tween moveY(Ref<Object> t, float to, float d) {
  return make(t, Property::Position, 2, {0, to, 0}, d);
}
Tween moveZ(Ref<Object> t, float to, float d) {
  return make(t, Property::Position, 4, {0, 0, to}, d);
}
Tween localMove(Ref<Object> t, Vec3 to, float d) {
  return make(t, Property::LocalPosition, 7, to, d);
}
Tween localMoveX(Ref<Object> t, float to, float d) {
  return make(t, Property::LocalPosition, 1, {to, 0, 0}, d);
}
Tween localMoveY(Ref<Object> t, float to, float d) {
  return make(t, Property::LocalPosition, 2, {0, to, 0}, d);
}
Tween localMoveZ(Ref<Object> t, float to, float d) {
  return make(t, Property::LocalPosition, 4, {0, 0, to}, d);
}
Tween rotate(Ref<Object> t, Vec3 toEuler, float d, RotateMode mode) {
  return make(t, Property::Rotation, 7, toEuler, d, mode);
}
Tween localRotate(Ref<Object> t, Vec3 toEuler, float d, RotateMode mode) {
  return make(t, Property::LocalRotation, 7, toEuler, d, mode);
}
Tween scale(Ref<Object> t, Vec3 to, float d) {
  return make(t, Property::Scale, 7, to, d);
}
Tween scale(Ref<Object> t, float uniform, float d) {
  return make(t, Property::Scale, 7, {uniform, uniform, uniform}, d);
}
Tween scaleX(Ref<Object> t, float to, float d) {
  return make(t, Property::Scale, 1, {to, 0, 0}, d);
}
Tween scaleY(Ref<Object> t, float to, float d) {
  return make(t, Property::Scale, 2, {0, to, 0}, d);
}
Tween scaleZ(Ref<Object> t, float to, float d) {
  return make(t, Property::Scale, 4, {0, 0, to}, d);
}

Tween value(Ref<Object> target, std::function<float()> get, std::function<void(float)> set,
            float to, float duration, Ref<Component> guard) {
  // Both are checked here because an empty std::function throws when called.
  if (!get || !set) {
    log("tween: value tween without a getter or setter");
    return {};
  }
  return makeCustom(
      target, guard, [get = std::move(get)](float* out) { out[0] = get(); },
      [set = std::move(set)](const float* in) { set(in[0]); }, &to, 1, duration);
}

Tween vec3(Ref<Object> target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
           float duration, Ref<Component> guard) {
  if (!get || !set) {
    log("tween: vector tween without a getter or setter");
    return {};
  }
  // A local array is enough, since makeCustom() copies the channels into the record before it
  // returns.
  float v[3] = {to.x, to.y, to.z};
  return makeCustom(
      target, guard,
      [get = std::move(get)](float* out) {
        Vec3 g = get();
        out[0] = g.x;
        out[1] = g.y;
        out[2] = g.z;
      },
      [set = std::move(set)](const float* in) {
        set({in[0], in[1], in[2]});
      },
      v, 3, duration);
}

Tween color(Ref<Object> target, std::function<Color()> get, std::function<void(Color)> set,
            Color to, float duration, Ref<Component> guard) {
  if (!get || !set) {
    log("tween: colour tween without a getter or setter");
    return {};
  }
  float v[4] = {to.r, to.g, to.b, to.a};
  return makeCustom(
      target, guard,
      [get = std::move(get)](float* out) {
        Color c = get();
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = c.a;
      },
      [set = std::move(set)](const float* in) {
        set({in[0], in[1], in[2], in[3]});
      },
      v, 4, duration);
}

Tween fade(Ref<Object> target, std::function<float()> getAlpha, std::function<void(float)> setAlpha,
           float to, float duration, Ref<Component> guard) {
  return value(target, std::move(getAlpha), std::move(setAlpha), to, duration, guard);
}

// ---------------------------------------------------------------------------------------------
// Tweens by target

namespace {

// Handles of the live tweens of `target` (every tween when null), taken before any callback
// can change the pool.
std::vector<Tween> tweensOf(TweenSystem& s, Object* target, bool all) {
  std::vector<Tween> out;
  for (size_t i = 0; i < s.records_.size(); ++i) {
    const Record& r = s.records_[i];
    if (!r.generation) continue;
    // A dead target reads as null, so its leftover tweens match no live object and appear only
    // when all are asked for.
    if (all || (r.hasTarget && r.target.get() == target))
      out.emplace_back(uint32_t(i), r.generation);
  }
  return out;
}

int killList(TweenSystem& s, const std::vector<Tween>& list, bool complete) {
  int n = 0;
  for (const Tween& t : list)
    if (s.find(t)) {
      killIn(s, t, complete);
      ++n;
    }
  return n;
}

}  // namespace

int kill(Ref<Object> target, bool complete) {
  Object* o = target.get();
  if (!o) return 0;
  // Uses the target's own world, unlike Tween::kill(), which looks in the current one.
  TweenSystem* s = o->world().findSystem<TweenSystem>();
  return s ? killList(*s, tweensOf(*s, o, false), complete) : 0;
}

int killAll(bool complete) {
  TweenSystem* s = currentSystem();
  return s ? killList(*s, tweensOf(*s, nullptr, true), complete) : 0;
}

int pause(Ref<Object> target) {
  Object* o = target.get();
  TweenSystem* s = o ? o->world().findSystem<TweenSystem>() : nullptr;
  if (!s) return 0;
  return setPlaying(*s, tweensOf(*s, o, false), false);
}

int play(Ref<Object> target) {
  Object* o = target.get();
  TweenSystem* s = o ? o->world().findSystem<TweenSystem>() : nullptr;
  if (!s) return 0;
  return setPlaying(*s, tweensOf(*s, o, false), true);
}

bool isTweening(Ref<Object> target) {
  Object* o = target.get();
  TweenSystem* s = o ? o->world().findSystem<TweenSystem>() : nullptr;
  // Paused and finished but kept tweens count too.
  return s && !tweensOf(*s, o, false).empty();
}

int activeCount() {
  TweenSystem* s = currentSystem();
  // Includes paused tweens, and those with a dead target until something next visits and releases
  // them.
  return s ? s->alive_ : 0;
}

}  // namespace tween
}  // namespace engine
