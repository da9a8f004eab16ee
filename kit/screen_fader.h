// ScreenFader: fades the screen to black, loads a scene by build index, and fades back in on
// the new scene. It makes itself on first use (an overlay canvas above everything, named
// "ScreenFader") and survives scene loads. While it fades it swallows taps on the UI, and it
// runs on real time, so a paused game (time scale 0) still gets its scene.
//
//   kit::ScreenFader::FadeOutAndLoad(1);   // what KCUtils::LoadScene(1, true) does
#pragma once

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/ui/graphic.h"

namespace kit {

class ScreenFader : public engine::Component {
 public:
  /// Drawn above every other canvas.
  static constexpr int kSortingOrder = 30000;

  float fadeOutSeconds = 0.3f;
  float fadeInSeconds = 0.3f;

  /// The live fader, or null.
  static ScreenFader* instance();
  /// The live fader, made now when there is none.
  static ScreenFader* Ensure();
  /// Fades out, loads `buildIndex`, fades in. Ignored (one log line) while a fade runs, so a
  /// double tap loads once.
  static void FadeOutAndLoad(int buildIndex);

  bool isFading() const { return fading_; }
  /// How dark the screen is: 0 clear, 1 black.
  float alpha() const;

  void awake() override;
  void onDestroy() override;

 private:
  engine::Routine fade(int buildIndex);
  void setAlpha(float a);
  engine::Ref<engine::ui::Image> curtain_;
  bool fading_ = false;
};

}  // namespace kit
