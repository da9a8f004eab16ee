// What reaches the speakers: the mixer's rendering and the engine's hand-over to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio_fixture.h"
#include "engine/audio/internal/audio_system.h"
#include "engine/audio/mixer.h"

namespace {

using namespace engine;
using audio::MixVoice;

// Frames: left, right interleaved.
std::vector<float> render(audio::Mixer& mixer, int frames) {
  // The -99 fill makes any sample that render leaves unwritten stand out.
  std::vector<float> out(size_t(frames) * 2, -99.0f);
  mixer.render(out.data(), frames);
  return out;
}

// Samples are interleaved when there are two channels, so eight values make four stereo frames.
Clip ramp(std::vector<float> samples, int channels = 1) {
  return AudioClip::create("ramp", std::move(samples), channels, 44100);
}

TEST(Mixer, SumsVoicesAtTheirGainsKeepingStereo) {
  audio::Mixer mixer;
  Clip mono = ramp({0.1f, 0.2f, 0.3f, 0.4f});
  Clip stereo = ramp({0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f, 0.4f, -0.4f}, 2);
  // The values of a voice are its id, clip, start frame, step in clip frames per output frame,
  // gain and loop flag.
  mixer.publish({{1, mono, 0, 1, 0.5f, false}, {2, stereo, 0, 1, 1.0f, false}});
  std::vector<float> out = render(mixer, 4);
  for (int i = 0; i < 4; ++i) {
    // A mono clip goes to both sides. In frame 0 it adds 0.1 * 0.5 = 0.05 to each, giving 0.15 on
    // the left and -0.05 on the right.
    const float m = 0.05f * float(i + 1);
    EXPECT_FLOAT_EQ(out[2 * i], m + 0.1f * float(i + 1)) << i;
    EXPECT_FLOAT_EQ(out[2 * i + 1], m - 0.1f * float(i + 1)) << i;
  }
}

TEST(Mixer, LoopsWrapAndOneShotsFallSilent) {
  Clip clip = ramp({0.1f, 0.2f, 0.3f, 0.4f});
  for (bool loop : {true, false}) {
    audio::Mixer mixer;
    // Starting at frame 2 of 4 leaves two frames before the end, so the loop wraps, or the
    // one-shot goes silent, at output frame 2.
    mixer.publish({{1, clip, 2, 1, 1.0f, loop}});
    std::vector<float> out = render(mixer, 8);
    const std::vector<float> looped = {0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f};
    for (int i = 0; i < 8; ++i) {
      const float expected = loop ? looped[i] : (i < 2 ? looped[i] : 0.0f);
      EXPECT_FLOAT_EQ(out[2 * i], expected) << "loop " << loop << " frame " << i;
    }
  }
}

TEST(Mixer, SameIdCarriesOnAndANewIdStartsWhereTheEngineSays) {
  audio::Mixer mixer;
  Clip clip = ramp({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
  mixer.publish({{7, clip, 0, 1, 1.0f, false}});
  // Moves voice 7 on to frame 2. Publishing it again with start 0 must then give frame 2 (0.3),
  // not frame 0 (0.1).
  render(mixer, 2);
  mixer.publish({{7, clip, 0, 1, 1.0f, false}});  // the engine's estimate; the device's own wins
  EXPECT_FLOAT_EQ(render(mixer, 1)[0], 0.3f);
  mixer.publish({{8, clip, 4, 1, 1.0f, false}});  // a jump: restart from the engine's place
  EXPECT_FLOAT_EQ(render(mixer, 1)[0], 0.5f);
  // Voice 8 has one frame left (0.6), so this runs it past its end. Publishing the same id again
  // must not revive it.
  render(mixer, 4);
  mixer.publish({{8, clip, 4, 1, 1.0f, false}});
  EXPECT_FLOAT_EQ(render(mixer, 1)[0], 0.0f) << "a finished voice does not start again";
}

TEST(Mixer, ResamplesByInterpolating) {
  audio::Mixer mixer;
  Clip clip = ramp({0.0f, 0.4f, 0.8f, 0.8f});
  // At step 0.5 the output reads clip positions 0, 0.5, 1 and 1.5. Position 0.5 lies halfway
  // between 0.0 and 0.4, hence 0.2.
  mixer.publish({{1, clip, 0, 0.5, 1.0f, false}});
  std::vector<float> out = render(mixer, 4);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_FLOAT_EQ(out[2], 0.2f);
  EXPECT_FLOAT_EQ(out[4], 0.4f);
  EXPECT_FLOAT_EQ(out[6], 0.6f);
}

// --- the limiter ---------------------------------------------------------------------------------

// A sine of `hz` at `amplitude`, `seconds` long; stereo clips carry `rightShare` of it on the
// right.
Clip sine(float hz, float amplitude, float seconds, float rightShare = -1) {
  const int frames = int(seconds * 44100);
  // A negative share, the default, asks for a mono clip.
  const int channels = rightShare < 0 ? 1 : 2;
  std::vector<float> s;
  for (int i = 0; i < frames; ++i) {
    const float v = amplitude * std::sin(6.2831853f * hz * float(i) / 44100);
    s.push_back(v);
    if (channels == 2) s.push_back(v * rightShare);
  }
  return AudioClip::create("sine", std::move(s), channels, 44100);
}

// What the voices sum to before the limiter (the same rendering with every gain scaled far
// down, then scaled back).
std::vector<float> plainSum(std::vector<MixVoice> voices, int frames) {
  // The voices were passed by value, so the caller's gains stay as they were. Scaling a gain of 20
  // down to 0.02 keeps the sum well below the ceiling, where the limiter leaves it alone.
  for (MixVoice& v : voices) v.gain *= 1e-3f;
  audio::Mixer quiet;
  quiet.publish(std::move(voices));
  std::vector<float> out = render(quiet, frames);
  for (float& x : out) x *= 1e3f;
  return out;
}

TEST(Mixer, LoudMixesAreTurnedDownNotCutOff) {
  struct Case {
    const char* name;
    std::vector<MixVoice> voices;
  };
  // Peaks at 0.9, so five of these in step add up to 4.5, far past full scale.
  Clip breakHit = sine(440, 0.9f, 0.3f);
  Clip music = sine(110, 0.25f, 0.3f);
  const std::vector<Case> cases = {
      {"five equal hits at once",
       {{1, breakHit, 0, 1, 1, false},
        {2, breakHit, 0, 1, 1, false},
        {3, breakHit, 0, 1, 1, false},
        {4, breakHit, 0, 1, 1, false},
        {5, breakHit, 0, 1, 1, false}}},
      {"music under three hits",
       {{1, music, 0, 1, 1, true},
        {2, breakHit, 0, 1, 1, false},
        {3, breakHit, 100, 1, 1, false},
        {4, sine(660, 0.8f, 0.3f), 0, 1, 1, false}}},
      {"one loud channel", {{1, sine(300, 1.0f, 0.3f, 0.1f), 0, 1, 2.5f, false}}},
      {"a voice far over full scale", {{1, sine(880, 1.0f, 0.3f), 0, 1, 20, false}}},
  };
  // A fifth of a second, shorter than the 0.3 second clips, so no voice ends within the stretch
  // compared.
  const int frames = 44100 / 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> in = plainSum(c.voices, frames);
    // Without this check a case that never needed the limiter could pass and prove nothing.
    ASSERT_GT(*std::max_element(in.begin(), in.end()), 1.2f) << "a mix that would clip";
    audio::Mixer mixer;
    mixer.publish(c.voices);
    const std::vector<float> out = render(mixer, frames);
    float peak = 0;
    for (float x : out) peak = std::max(peak, std::fabs(x));
    EXPECT_LE(peak, audio::Mixer::kCeiling + 1e-6f) << "no sample at or past full scale";
    // The lower bound catches a limiter that meets the ceiling by making everything far too quiet.
    EXPECT_GT(peak, audio::Mixer::kCeiling * 0.95f) << "turned down only as far as needed";
    // The shape survives: past the first loud moment, each channel is the sum scaled by one
    // gain at a time (a cut-off top would flatten the peaks against the rest).
    for (int ch = 0; ch < 2; ++ch) {
      // Sums for the normalised correlation of input x and output y. It is exactly 1 when y is x
      // times one constant gain, and drops as the wave's shape is bent. The first quarter is
      // skipped because the gain is still settling there.
      double xy = 0, xx = 0, yy = 0;
      for (int i = frames / 4; i < frames; ++i) {
        const double x = in[size_t(2 * i + ch)], y = out[size_t(2 * i + ch)];
        xy += x * y;
        xx += x * x;
        yy += y * y;
      }
      // A silent channel would make this a division by zero.
      if (xx > 0) {
        EXPECT_GT(xy / std::sqrt(xx * yy), 0.995) << "channel " << ch;
      }
    }
    // Both channels share the gain, so the picture does not lean.
    if (std::string(c.name) == "one loud channel") {
      // The 300 Hz wave repeats every 147 frames. A stride of 97 shares no factor with that, so
      // the checks land on different points of the wave.
      for (int i = frames / 4; i < frames; i += 97) {
        // Near a zero crossing the ratio would divide one tiny number by another.
        if (std::fabs(in[size_t(2 * i)]) > 0.1f) {
          EXPECT_NEAR(out[size_t(2 * i + 1)] / out[size_t(2 * i)], 0.1f, 1e-3f) << i;
        }
      }
    }
  }
}

TEST(Mixer, TheGainComesBackAfterTheLoudMomentAndQuietMixesPassUntouched) {
  audio::Mixer mixer;
  Clip quiet = sine(440, 0.5f, 2);
  // The burst peaks at 3.6 and lasts 0.1 seconds. The quiet clip lasts two seconds, so it is still
  // sounding at the end of the 1.5 seconds rendered.
  mixer.publish({{1, sine(440, 0.9f, 0.1f), 0, 1, 4, false}, {2, quiet, 0, 1, 1, false}});
  const std::vector<float> out = render(mixer, 44100 * 3 / 2);
  // Over a second after the burst (seven release times), the quiet voice is itself again.
  for (int i = 44100 * 6 / 5; i < 44100 * 3 / 2; i += 101)
    EXPECT_NEAR(out[size_t(2 * i)], quiet->data()[size_t(i)], 1e-3f) << i;

  // A new mixer, so no gain reduction is carried over from the burst above.
  audio::Mixer fresh;
  fresh.publish({{1, quiet, 0, 1, 1.9f, false}});  // peaks at 0.95, just under the ceiling
  const std::vector<float> calm = render(fresh, 4410);
  for (int i = 0; i < 4410; i += 7)
    EXPECT_FLOAT_EQ(calm[size_t(2 * i)], 1.9f * quiet->data()[size_t(i)]) << i;
}

// --- the engine's voices as the speakers get them ------------------------------------------------

class HandOverTest : public ::testing::Test {
 protected:
  Sim sim;
  Clip clip = audio_test::toneClip(1.0f);
  AudioSource* make(const char* name, Vec3 at = {}) {
    Object* o = sim.world().createObject(name);
    o->transform().setPosition(at);
    auto* s = o->addComponent<AudioSource>();
    s->setClip(clip);
    return s;
  }
  // Asks the engine for its current voices at an output rate of 44100, the clip's own, so step
  // equals pitch. No device or frame step is involved, so a test sees changes made just before the
  // call.
  std::vector<MixVoice> voices() { return sim.world().system<AudioSystem>().mix(44100); }
};

TEST_F(HandOverTest, GainsCombineVolumeMasterAndMute) {
  AudioSource* a = make("a");
  a->setVolume(0.5f);
  a->play();
  AudioSource* b = make("b");
  b->play();
  b->setMute(true);
  AudioListener::setVolume(0.5f);
  // Moves playback on, so that the start frame checked below is not simply zero.
  sim.runSeconds(0.1f);

  std::vector<MixVoice> v = voices();
  ASSERT_EQ(v.size(), 2u) << "a muted source still plays, silently";
  // Source volume 0.5 times master volume 0.5. The voices come in the order the sources were
  // started, which the indexes here rely on.
  EXPECT_FLOAT_EQ(v[0].gain, 0.25f);
  EXPECT_FLOAT_EQ(v[1].gain, 0.0f);
  EXPECT_NEAR(v[0].startFrame, a->time() * 44100.0, 1.0);

  // The speakers get the clip's own samples at that gain, from where the engine is.
  audio::Mixer mixer;
  mixer.publish(v);
  std::vector<float> out = render(mixer, 64);
  // Drops any fraction of a frame, so the comparison below needs a tolerance.
  const int first = int(v[0].startFrame);
  for (int i = 0; i < 64; i += 9)
    EXPECT_NEAR(out[2 * i], 0.25f * audio_test::signalAt(first + i), 1e-3f) << i;
}

TEST_F(HandOverTest, PausedStoppedAndInactiveSourcesAreNotHanded) {
  // Three sources are started and then silenced in different ways: paused, stopped, and
  // deactivated with their object. Only the one-shot on the fourth may be left in the list.
  AudioSource* paused = make("paused");
  paused->play();
  paused->pause();
  AudioSource* stopped = make("stopped");
  stopped->play();
  stopped->stop();
  AudioSource* hidden = make("hidden");
  hidden->play();
  hidden->object().setActive(false);
  AudioSource* pitched = make("pitched");
  pitched->setPitch(2);
  // play() is not called on this source, so its only voice is the one-shot, which still takes the
  // source's pitch.
  pitched->playOneShot(clip, 0.5f);
  sim.frame();
  std::vector<MixVoice> v = voices();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_DOUBLE_EQ(v[0].step, 2.0) << "pitch 2 at the clip's own rate";
  EXPECT_FLOAT_EQ(v[0].gain, 0.5f) << "one-shot scale";
}

TEST_F(HandOverTest, ThreeDSoundFadesWithDistanceToTheListener) {
  AudioSource* flat = make("flat", {0, 0, 0});
  flat->play();
  // Becomes voice 1, after the flat source. Unlike that one it is a 3D sound, so its gain depends
  // on the listener.
  audio::playClipAtPoint(clip, {0, 0, 0});
  sim.frame();
  std::vector<MixVoice> v = voices();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_FLOAT_EQ(v[1].gain, 1.0f) << "no listener: heard at full volume";

  Object* camera = sim.world().createObject("Main Camera");
  camera->addComponent<AudioListener>();
  camera->transform().setPosition({0, 0, -10});
  // No frame has run since the listener was added and placed: the gain is worked out from the
  // positions at the time of the call. Distance 10 gives 1 / 10.
  v = voices();
  EXPECT_FLOAT_EQ(v[0].gain, 1.0f) << "a 2D source ignores distance";
  EXPECT_FLOAT_EQ(v[1].gain, 0.1f) << "1 / distance beyond the near distance";
  // At distance 0.5 a plain 1 / distance would be 2; the gain is held at 1 instead.
  camera->transform().setPosition({0, 0, -0.5f});
  EXPECT_FLOAT_EQ(voices()[1].gain, 1.0f) << "full volume within the near distance";
}

TEST_F(HandOverTest, TheSameClipStartedAgainInOneFramePlaysOnceALittleLouder) {
  struct Start {
    int frame;   // frames after the first start
    bool other;  // another clip
    float scale;
  };
  struct Case {
    const char* what;
    std::vector<Start> starts;
    std::vector<float> gains;  // of the voices handed over, in order
  };
  // Starts of one clip in the same frame merge into one voice, at the loudest scale plus 15% for
  // each further start. Five at full scale give 1 + 4 * 0.15 = 1.6, and three led by 0.5 give 0.5
  // * 1.3 = 0.65, even though the loudest comes second. Starts a frame apart, or of different
  // clips, stay separate voices.
  const std::vector<Case> cases = {
      {"five at once",
       {{0, false, 1}, {0, false, 1}, {0, false, 1}, {0, false, 1}, {0, false, 1}},
       {1.6f}},
      {"two at once", {{0, false, 1}, {0, false, 1}}, {1.15f}},
      {"the loudest start leads",
       {{0, false, 0.2f}, {0, false, 0.5f}, {0, false, 0.2f}},
       {0.5f * 1.3f}},
      {"a frame apart", {{0, false, 1}, {1, false, 1}}, {1, 1}},
      {"different clips", {{0, false, 1}, {0, true, 1}}, {1, 1}},
  };
  // Holds the same samples as clip, so the case with it shows that merging goes by clip and not by
  // content.
  Clip other = audio_test::toneClip(1.0f, "other");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioSource* s = make("hits");
    int at = 0;
    for (const Start& start : c.starts) {
      // Runs only the frames still missing before this start, so the starts in a case must be
      // listed in frame order.
      for (; at < start.frame; ++at) sim.frame();
      s->playOneShot(start.other ? other : clip, start.scale);
    }
    std::vector<MixVoice> v = voices();
    ASSERT_EQ(v.size(), c.gains.size());
    for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i].gain, c.gains[i], 1e-5f) << i;
    // Removes the source and its voices at once; otherwise they would be counted in the next case.
    sim.world().destroyImmediate(&s->object());
  }
}

// The mix hears from the first listener that woke on an active object: it must follow a
// listener deactivated, destroyed, woken late, or made in the middle of a frame.
TEST_F(HandOverTest, TheListenerHeardFromFollowsActivationAndDestroy) {
  // The sound sits at the origin, so each listener's gain is 1 over its distance and tells which
  // one is being heard.
  audio::playClipAtPoint(clip, {0, 0, 0});
  auto listenerAt = [this](const char* name, float z) {
    Object* o = sim.world().createObject(name);
    o->transform().setPosition({0, 0, z});
    return o->addComponent<AudioListener>();
  };
  AudioListener* near = listenerAt("near", -2);  // gain 1/2
  AudioListener* far = listenerAt("far", -5);    // gain 1/5
  sim.frame();
  EXPECT_FLOAT_EQ(voices()[0].gain, 0.5f) << "the first listener";
  // No frame runs between this and the next check: the change of listener has to show at once.
  near->object().setActive(false);
  EXPECT_FLOAT_EQ(voices()[0].gain, 0.2f) << "an inactive one is passed over";
  near->object().setActive(true);
  EXPECT_FLOAT_EQ(voices()[0].gain, 0.5f) << "and heard again once active";
  // destroy() only marks the object until the next frame, yet the mix must already pass over its
  // listener.
  sim.world().destroy(&near->object());
  EXPECT_FLOAT_EQ(voices()[0].gain, 0.2f) << "marked for destroy";
  sim.frame();
  // With both listeners gone the gain goes back to 1, the same as in a world that never had one.
  sim.world().destroy(&far->object());
  sim.frame();
  EXPECT_FLOAT_EQ(voices()[0].gain, 1.0f) << "none left";
  // One that wakes only when its object is first activated, during a frame step.
  Object* later = sim.world().createObject("later");
  // Must come before the listener is added, or the listener would wake straight away on an active
  // object.
  later->setActive(false);
  later->transform().setPosition({0, 0, -4});
  later->addComponent<AudioListener>();
  // Switches its target on from update(), so the listener wakes in the middle of a frame step and
  // not between frames.
  struct Activator : Component {
    Ref<Object> target;
    void update() override {
      // Runs on every update; activating an object that is already active changes nothing the test
      // looks at.
      if (Object* o = target.get()) o->setActive(true);
    }
  };
  sim.world().createObject("activator")->addComponent<Activator>()->target = later;
  EXPECT_FLOAT_EQ(voices()[0].gain, 1.0f) << "not awake yet";
  sim.frame();
  // Distance 4 gives 1 / 4, which shows that the listener woken during the frame is now the one
  // heard.
  EXPECT_FLOAT_EQ(voices()[0].gain, 0.25f);
}

}  // namespace
