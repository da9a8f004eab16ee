// The kit's parts find their built pictures and click (the test runs with PLAYBOX_ASSETS set to
// the build's assets), so nothing of the kit falls back to a plain rectangle or to silence.
#include <gtest/gtest.h>

#include "engine/ui/graphic.h"
#include "kit/dialog_controller.h"
#include "kit/sound.h"
#include "kit/toast.h"
#include "kit_scene.h"

namespace {

TEST(KitAssets, EveryKitImageShowsAPictureAndTheClickIsBuilt) {
  engine::Sim sim;
  kittest::registerKitScenes();
  sim.loadScene("KitScene");
  sim.frame();
  auto* controller = kit::KDialogController::instance();
  for (int type = 0; type < kit::kDialogTypeCount; ++type)
    controller->ShowDialog(kit::DialogType(type), kit::DialogShow::OVER_CURRENT);
  kit::KToast::instance()->ShowMessage("你好", 1);
  sim.runSeconds(0.3f);

  int pictured = 0;
  for (auto* image : sim.world().findObjectsOfType<engine::ui::Image>(true)) {
    if (image->object().name() == "DialogOverlay") continue;  // plain black by design
    EXPECT_NE(image->picture(), nullptr) << image->object().name();
    ++pictured;
  }
  EXPECT_GT(pictured, 20);
  ASSERT_FALSE(kit::KSound::instance()->buttonClips.empty());
  ASSERT_NE(kit::KSound::instance()->buttonClips[0], nullptr);
  EXPECT_GT(kit::KSound::instance()->buttonClips[0]->length(), 0.01f);
  EXPECT_LT(kit::KSound::instance()->buttonClips[0]->length(), 0.2f);
}

}  // namespace
