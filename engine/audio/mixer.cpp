// The mixer: hand-over of voices and their linear-interpolated, summed rendering.
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {

void Mixer::publish(std::vector<MixVoice> voices) {
  std::vector<Playing> next;
  next.reserve(voices.size());
  for (auto& v : voices)
    if (v.clip && v.clip->samples() > 0) next.push_back({std::move(v), 0, false});
  {
    std::lock_guard guard(lock_);
    retired_.clear();
    pending_.swap(next);  // an unplayed hand-over comes back in `next`
    hasPending_ = true;
  }
  // `next` (and the clips it held) is released here, on the game thread.
}

void Mixer::adoptPending() {
  for (Playing& p : pending_) {
    p.cursor = p.voice.startFrame;
    for (const Playing& old : current_)
      if (old.voice.id == p.voice.id) {
        p.cursor = old.cursor;
        p.finished = old.finished;
        break;
      }
  }
  // retired_ is empty here (publish cleared it before setting hasPending_): swapping moves
  // buffers around without allocating or freeing anything on this thread.
  retired_.swap(current_);
  current_.swap(pending_);
  hasPending_ = false;
}

void Mixer::render(float* out, int frames) {
  std::fill(out, out + size_t(frames) * 2, 0.0f);
  if (lock_.try_lock()) {
    if (hasPending_) adoptPending();
    lock_.unlock();
  }
  for (Playing& p : current_) {
    if (p.finished || p.voice.gain <= 0) continue;
    const AudioClip& clip = *p.voice.clip;
    const float* s = clip.data().data();
    const int channels = clip.channels();
    const double length = clip.samples();
    const float gain = p.voice.gain;
    double cursor = p.cursor;
    for (int i = 0; i < frames; ++i) {
      if (cursor >= length) {
        if (!p.voice.loop) {
          p.finished = true;
          break;
        }
        cursor = std::fmod(cursor, length);
      }
      const size_t i0 = size_t(cursor);
      size_t i1 = i0 + 1;
      if (i1 >= size_t(length)) i1 = p.voice.loop ? 0 : i0;
      const float t = float(cursor - double(i0));
      const float* a = s + i0 * channels;
      const float* b = s + i1 * channels;
      const float left = a[0] + (b[0] - a[0]) * t;
      const float right = channels > 1 ? a[1] + (b[1] - a[1]) * t : left;
      out[2 * i] += left * gain;
      out[2 * i + 1] += right * gain;
      cursor += p.voice.step;
    }
    p.cursor = cursor;
  }
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace engine::audio
