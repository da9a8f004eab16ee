// The mixer: hand-over of voices, their linear-interpolated, summed rendering and the limiter.
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {

Mixer::Mixer() {
  setRate(44100);
}

void Mixer::setRate(int framesPerSecond) {
  const double rate = std::max(1, framesPerSecond);
  holdFrames_ = int(std::lround(kHoldSeconds * rate));
  // The share of the way back to 1 covered per frame.
  releaseStep_ = float(1 - std::exp(-1 / (kReleaseSeconds * rate)));
}

void Mixer::limit(float* out, int frames) {
  for (int i = 0; i < frames; ++i) {
    float& left = out[2 * i];
    float& right = out[2 * i + 1];
    const float peak = std::max(std::fabs(left), std::fabs(right));
    const float needed = peak > kCeiling ? kCeiling / peak : 1.0f;
    if (needed < gain_) {
      gain_ = needed;  // at once: this very sample must fit
      holdLeft_ = holdFrames_;
    } else if (holdLeft_ > 0) {
      --holdLeft_;
    } else {
      gain_ = std::min(needed, gain_ + (1 - gain_) * releaseStep_);
      if (1 - gain_ < 1e-6f) gain_ = 1;
    }
    if (gain_ < 1) {
      left *= gain_;
      right *= gain_;
    }
  }
}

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
  limit(out, frames);
}

}  // namespace engine::audio
