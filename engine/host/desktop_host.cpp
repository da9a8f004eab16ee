// The desktop host: a queue of host screens on a top canvas that survives scene loads.
//
// Sections: building blocks - the overlay driver - requests - screens - pause and answers.
#include "engine/host/desktop_host.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/strings/strings.h"
#include "engine/ui/build.h"

namespace engine::host {
namespace {

constexpr int kOverlayOrder = 30000;  // above every game canvas
// The host's screens keep their own smaller corners (radius 16).
constexpr ui::style::Rounded kRound{"ui_round", 16};
// The two dark colours back the video and interstitial screens. kNote is the paler text under
// their titles.
constexpr Color kAdBack = Color::hex(0x141428);
constexpr Color kAdFrame = Color::hex(0x23234a);
constexpr Color kNote = Color::hex(0xc9c6e0);

// --- building blocks -----------------------------------------------------------------------------

namespace build = ui::build;
using build::label;
using build::node;
using ui::style::gold;
using ui::style::ink;

ui::Image* box(Object* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
               Color colour) {
  return build::panel(parent, name, anchor, pos, size, colour, kRound);
}

ui::Image* circle(Object* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                  Color colour) {
  return build::image(parent, name, "circle", anchor, pos, size, colour);
}

// Returns the button's object rather than the component, so a caller can keep it in a handle and
// look the component up later. A positive button keeps the default colours of ButtonStyle; a
// negative one is turned grey.
Object* button(Object* parent, const std::string& name, const std::string& text, bool positive,
               Vec2 anchor, Vec2 pos, Vec2 size, std::function<void()> onClick) {
  build::ButtonStyle look{.round = kRound};
  if (!positive) {
    look.face = ui::style::grey;
    look.edge = ui::style::greyEdge;
  }
  return &build::button(parent, name, text, anchor, pos, size, std::move(onClick), look)->object();
}

// --- the overlay driver --------------------------------------------------------------------------

// Lives on the overlay root; advances the host's timers with unscaled time.
class OverlayDriver : public Component {
 public:
  DesktopHost* host = nullptr;  // cleared by the host before it goes away
  void update() override {
    if (host) host->tick(world().time().unscaledDeltaTime());
  }
};

// The name serves both as the object name of the screen and as its label in the log lines of
// open() and close().
std::string screenName(Screen s) {
  switch (s) {
    case Screen::Video:
      return "HostVideo";
    case Screen::Pay:
      return "HostPay";
    case Screen::Rating:
      return "HostRating";
    case Screen::Permission:
      return "HostPermission";
    case Screen::Interstitial:
      return "HostInterstitial";
    default:
      return "HostScreen";
  }
}

}  // namespace

// The protocol is kept by address, so it must outlive the host. memory_ is loaded through
// memoryFile_, not through the moved-from parameter, so memoryFile_ has to be declared before
// memory_ in the class: members are initialised in declaration order, whatever the order of this
// list.
DesktopHost::DesktopHost(const Protocol& protocol, Reports reports,
                         std::filesystem::path memoryFile)
    : protocol_(&protocol),
      reports_(reports),
      memoryFile_(std::move(memoryFile)),
      memory_(HostMemory::load(memoryFile_)) {
  // A player who rated is not offered the prompt again, in this run or any later one.
  if (memory_.rated) reports_.rating = 0;
  // Nor is a microphone answer asked again: a refusal holds from the start.
  if (memory_.microphone) audio::setMicrophonePermitted(*memory_.microphone);
}

DesktopHost::~DesktopHost() {
  // Captured input belongs to the open screen. Without this release the game would stay cut off
  // from keys and pointer after the host is gone.
  if (covering_) world().input().setCaptured(false);
  if (Object* root = root_.get()) {
    // The driver holds a raw pointer to this host. It is cleared before the destroy call, so an
    // update that still reaches the driver does nothing.
    if (auto* d = root->getComponent<OverlayDriver>()) d->host = nullptr;
    root->world().destroy(root);
  }
}

// Builds the root on first use and again if the old one is gone. The driver sits on this root, so
// tick() starts running with the first toast or screen, and requests answered without either need
// no tick.
Object* DesktopHost::overlay() {
  if (Object* r = root_.get()) return r;
  Object* root = build::canvas("HostOverlay", kOverlayOrder);
  root->addComponent<OverlayDriver>()->host = this;
  world().dontDestroyOnLoad(root);
  root_ = root;
  return root;
}

// --- requests ------------------------------------------------------------------------------------

void DesktopHost::call(const Call& call) {
  const Request* request = protocol_->find(call.method);
  if (!request) {
    log("Host: no method '" + call.method + "'");
    return;
  }
  // Checked ahead of the screen, because a restore is answered from memory and shows nothing.
  if (request->kind == AnswerKind::Restore) {
    restore();
    return;
  }
  // Runs when the request arrives, not when its screen opens, so an older payment of the same
  // order is dropped even if the new screen has to wait in the queue.
  if (request->screen == Screen::Pay) forget(call.intArg(1));
  // Cases that return are finished on the spot and do not pause the game. Those that break go on
  // to the queue below and wait for a choice.
  switch (request->screen) {
    case Screen::None:
      // A request of kind None expects no answer, so nothing is posted for it.
      if (request->kind != AnswerKind::None)
        postAnswer(std::string(request->answer), automaticAnswer(*request, reports_, true));
      return;
    case Screen::Toast:
      showToast(call.textArg(0));
      return;
    case Screen::MoreGames:
      showToast(tr("engine.host.more_games"));
      return;
    case Screen::Promo:
      showToast(tr("engine.host.promo"));
      return;
    case Screen::Exit:
      application::quit();
      return;
    case Screen::Permission:
      // Answered before, or being asked: the phone does not ask again.
      if (memory_.microphone || showing() == Screen::Permission) return;
      // A permission request may also be waiting behind another screen. The second one is dropped,
      // not queued, and no answer is posted for it.
      for (const Pending& p : queue_)
        if (p.request->screen == Screen::Permission) return;
      break;
    default:
      break;
  }
  // Requests are shown in order of arrival, one at a time. A payment asked for during a video
  // stays here until close() takes it out; with no screen up, the request just pushed is opened at
  // once.
  queue_.push_back({call, request});
  if (!covering_) {
    // Copied out before the pop, since pop_front() destroys the element that front() refers to.
    Pending next = queue_.front();
    queue_.pop_front();
    open(next);
  }
}

Screen DesktopHost::showing() const {
  // current_ keeps the last request after its screen has closed, so covering_ decides whether it
  // still counts.
  return covering_ ? current_.request->screen : Screen::None;
}

std::string DesktopHost::toastText() const {
  return toast_.get() ? toastText_ : "";
}

float DesktopHost::videoSecondsLeft() const {
  // videoLeft_ is not reset when a video is closed early, so its value means something only while
  // the video screen is up.
  return showing() == Screen::Video ? videoLeft_ : 0.0f;
}

void DesktopHost::restore() {
  // One answer per payment the game never took, each handed over once; "0" for none.
  const std::string answer(protocol_->firstOf(AnswerKind::Restore)->answer);
  if (memory_.undelivered.empty()) {
    postAnswer(answer, "0");
    return;
  }
  // With orders 7 and 9 outstanding this posts two answers, "7" and then "9".
  for (int order : memory_.undelivered) postAnswer(answer, std::to_string(order));
  memory_.undelivered.clear();
  // These orders have just been struck from memory, so tick() has nothing left to confirm for
  // them.
  delivering_.clear();
  memory_.save(memoryFile_);
}

void DesktopHost::forget(int order) {
  // A new request of the order: any older one of it was taken (the journal of the game is
  // empty of it, or the game would have asked for it at its start).
  auto& u = memory_.undelivered;
  // std::erase returns how many entries it removed; the file is written only when the order was
  // really there.
  if (std::erase(u, order) > 0) memory_.save(memoryFile_);
  std::erase_if(delivering_, [order](const Delivery& d) { return d.order == order; });
}

void DesktopHost::tick(float dt) {
  // Answers are delivered before the frame after the one that posted them: taken by now.
  if (!delivering_.empty()) {
    const int frame = world().time().frameCount();
    bool changed = false;
    std::erase_if(delivering_, [&](const Delivery& d) {
      // A payment accepted in frame 100 is kept by a tick in frame 100 and struck off by one in
      // frame 101. Until then the order stays in the saved file, so restore() can still hand it
      // over if the program ends in between.
      if (d.frame >= frame) return false;
      // Removes one entry per delivery, not every equal one: if the same order was paid twice from
      // the queue, each payment is struck off by its own delivery.
      if (auto it = std::find(memory_.undelivered.begin(), memory_.undelivered.end(), d.order);
          it != memory_.undelivered.end())
        memory_.undelivered.erase(it);
      changed = true;
      return true;
    });
    if (changed) memory_.save(memoryFile_);
  }
  // A scene loaded under the screen (its bridge unpauses) stays paused until the answer.
  Time& time = world().time();
  if (covering_ && time.timeScale() != 0) {
    // The new scale replaces the saved one, so close() gives back what the loaded scene wanted. If
    // it set 0.5, the game resumes at 0.5 and not at the scale from before the screen.
    savedTimeScale_ = time.timeScale();
    time.setTimeScale(0);
  }
  Input& in = world().input();
  // Done outside the covering_ test, because the pressed key may have closed the last screen and
  // must still be released.
  if (autoKey_ != Key::None) {  // the autoplayer lets go of the key it pressed last frame
    in.keyUp(autoKey_);
    autoKey_ = Key::None;
  }
  if (covering_) {
    shownSeconds_ += dt;
    // The screen reads the keys the game no longer sees: Escape closes or refuses it, as the
    // phone's back key; Return and Space press its main button.
    if (in.capturedKeyDown(Key::Escape)) {
      choose(false);
      // choose() may already have opened the next queued screen. Leaving here gives that screen
      // its first countdown step in the next frame.
      return;
    }
    if (in.capturedKeyDown(Key::Return) || in.capturedKeyDown(Key::Space)) {
      pressMainButton();
      // A press during a running video is refused and the screen stays, so the code goes on and
      // the countdown keeps moving.
      if (!covering_) return;
    }
    if (application::autoplay()) answerAsPlayer();
  }
  if (showing() == Screen::Video && videoLeft_ > 0) {
    // Clamped at zero, which also ends this block: the next tick no longer enters it, so the tick
    // mark and the button are set once. With 2.3 seconds left the text reads "3".
    videoLeft_ = std::max(0.0f, videoLeft_ - dt);
    if (auto* t = countdownText_.get() ? countdownText_->getComponent<ui::Text>() : nullptr)
      t->setText(videoLeft_ > 0 ? std::to_string(int(std::ceil(videoLeft_))) : "✓");
    if (videoLeft_ <= 0)
      if (Object* w = watchedButton_.get())
        if (auto* b = w->getComponent<ui::Button>()) b->setInteractable(true);
  }
  if (Object* t = toast_.get()) {
    toastLeft_ -= dt;
    // The smallest of three values wins: full opacity, the fade out over the last 0.25 seconds and
    // the fade in over the first 0.15. With 0.05 seconds left it gives 0.2; 0.075 seconds after
    // the start it gives 0.5. The last step can go below zero, hence the clamp on the next line.
    float fade = std::min({1.0f, toastLeft_ / 0.25f, (kToastSeconds - toastLeft_) / 0.15f});
    if (auto* g = t->getComponent<ui::CanvasGroup>()) g->setAlpha(std::max(0.0f, fade));
    if (toastLeft_ <= 0) {
      t->world().destroy(t);
      toast_.reset();
    }
  }
}

void DesktopHost::pressMainButton() {
  // An interstitial's one button closes it; the others' main button says yes.
  choose(showing() != Screen::Interstitial);
}

// Presses a key instead of calling choose(), so the answer takes the same path through tick() as a
// real key press. The wait leaves each screen visible for a moment first.
void DesktopHost::answerAsPlayer() {
  if (shownSeconds_ < kAutoplayLookSeconds) return;
  Key key = Key::None;
  switch (showing()) {
    case Screen::Video:  // a video the player asked for is watched to its end
      // Return would be refused while the video runs, so no key is pressed until it ends.
      if (videoLeft_ <= 0) key = Key::Return;
      break;
    case Screen::Interstitial:
    case Screen::Pay:
    case Screen::Rating:
      key = Key::Escape;  // closes the advert, declines payments and ratings
      break;
    case Screen::Permission:
      key = Key::Return;  // allows the microphone
      break;
    default:
      break;
  }
  if (key == Key::None) return;
  world().input().keyDown(key);  // read by the next frame
  autoKey_ = key;
}

// --- screens -------------------------------------------------------------------------------------

void DesktopHost::showToast(const std::string& text) {
  Object* root = overlay();
  // Removed at once, so the old and the new toast are not drawn together. A new toast replaces the
  // old one and restarts the time; toasts do not queue.
  if (Object* old = toast_.get()) old->world().destroyImmediate(old);
  // size() counts bytes, so a three-byte UTF-8 character adds 40 units and an ASCII letter about
  // 13. Thirty bytes give 120 + 400 + 80 = 600; from 57 bytes on the width stays at 960.
  float width = std::min(960.0f, 120.0f + 40.0f * float(text.size()) / 3.0f + 80.0f);
  Object* t = node(root, "HostToast", {0.5f, 0.0f}, {0, 360}, {width, 120});
  // Clicks pass through the toast to whatever lies beneath it.
  t->addComponent<ui::CanvasGroup>()->setBlocksRaycasts(false);
  box(t, "Back", {0.5f, 0.5f}, {0, 0}, {width, 120}, Color::hex(0x2b2b3a, 0.92f));
  label(t, {.name = "Text", .text = text, .size = 40, .box = {width - 48, 110}});
  toast_ = t;
  toastText_ = text;
  toastLeft_ = kToastSeconds;
}

// Only builds the objects and sets the video's countdown; pausing, capturing input and current_
// are the work of open().
void DesktopHost::buildScreen(const Pending& p) {
  Object* root = overlay();
  Object* s = build::fill(root, screenName(p.request->screen));
  screen_ = s;
  ui::Image* dim = build::dim(s);

  // Buttons and keys both end in choose(), which ignores a click that comes when no screen is up.
  auto yes = [this] { choose(true); };
  auto no = [this] { choose(false); };
  switch (p.request->screen) {
    case Screen::Video: {
      dim->setColor(kAdBack);
      label(s, {.name = "Title",
                .text = tr("engine.host.video.title"),
                .size = 80,
                .bold = true,
                .anchor = {0.5f, 1},
                .position = {0, -260},
                .box = {900, 120}});
      label(s, {.name = "Note",
                .text = tr("engine.host.video.note"),
                .size = 40,
                .colour = kNote,
                .anchor = {0.5f, 1},
                .position = {0, -380},
                .box = {900, 80}});
      circle(s, "Ring", {0.5f, 0.5f}, {0, 160}, {360, 360}, gold);
      // Laid over the gold disc, 320 on 360, it leaves a gold ring 20 units wide.
      circle(s, "RingInner", {0.5f, 0.5f}, {0, 160}, {320, 320}, kAdFrame);
      countdownText_ = &label(s, {.name = "Countdown",
                                  .text = std::to_string(int(std::ceil(kVideoSeconds))),
                                  .size = 160,
                                  .bold = true,
                                  .position = {0, 160},
                                  .box = {320, 320}})
                            ->object();
      button(s, "Closed", tr("engine.host.close"), false, {0.5f, 0}, {-250, 360}, {420, 140}, no);
      watchedButton_ = button(s, "Watched", tr("engine.host.video.watched"), true, {0.5f, 0},
                              {250, 360}, {420, 140}, yes);
      // Disabled until tick() has counted videoLeft_ down to zero. The close button works from the
      // start and counts as a no.
      watchedButton_->getComponent<ui::Button>()->setInteractable(false);
      videoLeft_ = kVideoSeconds;
      break;
    }
    case Screen::Interstitial: {
      dim->setColor(kAdBack);
      box(s, "Frame", {0.5f, 0.5f}, {0, 140}, {860, 980}, kAdFrame);
      box(s, "Tag", {0.5f, 0.5f}, {-330, 575}, {140, 64}, gold);
      label(s, {.name = "TagText",
                .text = tr("engine.host.video.tag"),
                .size = 36,
                .colour = ink,
                .bold = true,
                .position = {-330, 575},
                .box = {140, 64}});
      circle(s, "Art", {0.5f, 0.5f}, {0, 260}, {300, 300}, ui::style::violet);
      label(s, {.name = "Play",
                .text = "▶",
                .size = 120,
                .bold = true,
                .position = {12, 260},
                .box = {300, 300}});
      label(s, {.name = "Title",
                .text = tr("engine.host.inter.title"),
                .size = 80,
                .bold = true,
                .position = {0, -30},
                .box = {900, 120}});
      label(s, {.name = "Note",
                .text = tr("engine.host.inter.note"),
                .size = 40,
                .colour = kNote,
                .position = {0, -140},
                .box = {900, 80}});
      button(s, "Closed", tr("engine.host.close"), false, {0.5f, 0}, {0, 360}, {480, 140}, no);
      break;
    }
    default: {
      // A bottom sheet: payment, rating and permission.
      Object* sheet =
          &box(s, "Sheet", {0.5f, 0}, {0, -40}, {1080, 740}, ui::style::panel)->object();
      std::string title, body, yesText, noText;
      if (p.request->screen == Screen::Pay) {
        // Argument 0 is the product and argument 1 the order; call() and close() read the order
        // from the same place.
        title = tr("engine.host.pay.title");
        body = tr("engine.host.pay.body", {{"order", std::to_string(p.call.intArg(1))},
                                           {"product", std::to_string(p.call.intArg(0))}});
        yesText = tr("engine.host.pay.yes");
        noText = tr("engine.host.pay.no");
      } else if (p.request->screen == Screen::Rating) {
        title = tr("engine.host.rate.title");
        body = tr("engine.host.rate.body");
        yesText = tr("engine.host.rate.yes");
        noText = tr("engine.host.rate.no");
      } else {
        title = tr("engine.host.mic.title");
        body = tr("engine.host.mic.body");
        yesText = tr("engine.host.mic.yes");
        noText = tr("engine.host.mic.no");
      }
      label(sheet, {.name = "Title",
                    .text = title,
                    .size = 72,
                    .colour = ink,
                    .bold = true,
                    .anchor = {0.5f, 1},
                    .position = {0, -90},
                    .box = {980, 110}});
      bool rating = p.request->screen == Screen::Rating;
      label(sheet, {.name = "Body",
                    .text = body,
                    .size = 40,
                    .colour = ink,
                    .anchor = {0.5f, 1},
                    .position = {0, rating ? -320.0f : -250.0f},
                    .box = {980, 160}});
      if (rating)
        label(sheet, {.name = "Stars",
                      .text = "★★★★★",
                      .size = 96,
                      .colour = gold,
                      .bold = true,
                      .anchor = {0.5f, 1},
                      .position = {0, -200},
                      .box = {980, 120}});
      button(sheet, "No", noText, false, {0.5f, 0}, {-250, 120}, {420, 140}, no);
      button(sheet, "Yes", yesText, true, {0.5f, 0}, {250, 120}, {420, 140}, yes);
      break;
    }
  }
}

// --- pause and answers ---------------------------------------------------------------------------

void DesktopHost::open(const Pending& p) {
  // Set before the pause notice below, so a request made while that notice is handled is queued
  // behind this screen instead of opening a second one.
  covering_ = true;
  shownSeconds_ = 0;
  world().input().setCaptured(true);  // the screen has the pointer and the keys, not the game
  current_ = p;
  buildScreen(p);
  log("Host: " + screenName(p.request->screen) + " shown");
  Time& t = world().time();
  // Saved before it is set to zero. If the game had already stopped time, zero is saved and
  // close() leaves it stopped.
  savedTimeScale_ = t.timeScale();
  t.setTimeScale(0);
  world().sendApplicationPause(true);
}

// Returns whether the screen was answered. A yes to an unfinished video is refused here as well as
// by the disabled button, because the keys reach this method without touching the button. A no is
// accepted at any time.
bool DesktopHost::choose(bool positive) {
  if (!covering_) return false;
  if (positive && current_.request->screen == Screen::Video && videoLeft_ > 0) return false;
  close(positive);
  return true;
}

void DesktopHost::close(bool positive) {
  log("Host: " + screenName(current_.request->screen) + " answered " + (positive ? "yes" : "no"));
  if (Object* s = screen_.get()) {
    // Hidden first, so the old screen is out of sight even if its destruction comes later.
    s->setActive(false);
    s->world().destroy(s);
  }
  screen_.reset();
  watchedButton_.reset();
  countdownText_.reset();
  covering_ = false;
  world().input().setCaptured(false);
  Time& t = world().time();
  if (t.timeScale() == 0) t.setTimeScale(savedTimeScale_);  // unless the game changed it
  world().sendApplicationPause(false);
  // Only requests of kind Confirm hear about the choice; other screens close without posting
  // anything.
  if (current_.request->kind == AnswerKind::Confirm)
    postAnswer(std::string(current_.request->answer), positive ? "true" : "false");
  if (positive) {
    afterPositiveAnswer(*current_.request, reports_);
    if (current_.request->screen == Screen::Rating) memory_.rated = true;
    if (current_.request->screen == Screen::Pay) {
      const int order = current_.call.intArg(1);
      memory_.bought.push_back(order);
      // Recorded as undelivered until tick() sees a later frame. The order goes into both lists,
      // and the save below puts it on disk.
      memory_.undelivered.push_back(order);
      delivering_.push_back({order, world().time().frameCount()});
    }
    if (current_.request->screen == Screen::Rating || current_.request->screen == Screen::Pay)
      memory_.save(memoryFile_);
  }
  if (current_.request->screen == Screen::Permission) {
    // Unlike a rating or a payment, a refusal is stored too, so call() drops later requests for
    // the permission.
    memory_.microphone = positive;
    audio::setMicrophonePermitted(positive);
    memory_.save(memoryFile_);
  }
  // Must stay last: open() overwrites current_, which the steps above still read. The game gets
  // its unpause notice and then a new pause between two queued screens.
  if (!queue_.empty()) {
    Pending next = queue_.front();
    queue_.pop_front();
    open(next);
  }
}

}  // namespace engine::host
