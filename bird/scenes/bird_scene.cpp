// Scene "SoundBird": a bright day sky over rolling hills and a grass floor, the bird flying to
// the right, the two spawners ahead of it with the obstacle group templates, the cleaning zones
// behind it, the in-flight digits, the start screen with its mode switches, the voice meter,
// the game-over panel and the shop of 20 birds.
//
// The camera shows 10 units top to bottom (192 reference pixels per unit) and follows the bird;
// pictures are drawn at their reference size, so sprites are scaled by kNative to show at it.
// The floor, the spawners, the cleaning zones, the sky and the digits ride on the camera.
//
// Sections: drawing orders and sizes - sprites - templates (candies, effects, obstacle groups)
// - world - start screen - flight UI - game-over panel - shop - the scene.
#include <string>
#include <vector>

#include "bird/autoplayer.h"
#include "bird/bird_manager.h"
#include "bird/obstacles.h"
#include "bird/scenery.h"
#include "bird/scenes/bird_scenes.h"
#include "bird/shop.h"
#include "bird/tables.h"
#include "engine/anim/animator.h"
#include "engine/anim/particles.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/strings/strings.h"
#include "engine/ui/ui.h"
#include "kit/game.h"
#include "shell/main_camera.h"
#include "shell/navigation.h"
#include "shell/service.h"
#include "shell/ui_kit.h"

namespace playbox {

using engine::Color;
using engine::Object;
using engine::Ref;
using engine::SpriteRenderer;
using engine::Template;
using engine::Vec2;
using engine::Vec3;
namespace kit = shell::ui;
namespace eui = engine::ui;
namespace build = engine::ui::build;
namespace style = engine::ui::style;

namespace {

// --- drawing orders and sizes --------------------------------------------------------------------

enum Order {
  // Higher numbers draw over lower ones. The gaps leave room for values in between: a column's cap
  // uses kPillar + 1 and the top bar kDigits - 1, so keep the neighbours of those two free.
  kSky = -100,
  kSun = -95,
  kCloud = -90,
  kHills = -80,
  // Gates draw behind the columns, so a door that slides open disappears behind the column next to
  // its gap instead of covering it.
  kGate = -2,
  kPillar = 0,
  kCandy = 6,
  kLock = 7,
  kEnemy = 8,
  kBird = 20,
  kPupil = 21,
  kEffect = 25,
  // The floor draws over the bird and the columns, which hides the feet of the bottom columns:
  // they start at local height -4.2, below the floor collider's top at -3.65.
  kFloor = 30,
  kDigits = 40,
};

// Half the height of the view in world units. The picture scale, the bar height and the score's
// place below are all derived from it and from a 1920 pixel reference height, so one reference
// pixel is 10 / 1920 of a unit.
constexpr float kOrthographicSize = 5;
// Scale that shows a picture at its drawn size (pictures are 100 pixels per unit).
constexpr float kNative = 100.0f / (1920.0f / (2 * kOrthographicSize));
// The camera stands at world z -10, so a child at local z 10 lands on world z 0, where the bird
// and its colliders are. The sky uses 12 and ends up at z 2.
constexpr float kCameraZ = 10;  // camera children at this local z sit on the world's plane
constexpr float kViewTop = kOrthographicSize;                   // above the camera's centre
// 160 reference pixels come to 160 x 10 / 1920 = 0.83 units. The bird's ceiling is taken from
// this: 5 - 0.83 - 0.3 = 3.87, where 0.3 is the bird's collider radius, so at its highest its
// upper edge just meets the underside of the bar at 4.17.
constexpr float kHudBand = 160 * 2 * kOrthographicSize / 1920;  // the top bar, in units
constexpr float kScoreX = 173 * 2 * kOrthographicSize / 1920;   // the score right of the centre

constexpr float kPillarWidth = 1.0f;  // units
// Narrower than the drawn column by 0.09 units on each side, so a bird that only grazes the
// picture's edge is not killed.
constexpr float kPillarHitWidth = 0.82f;
// The view ends at height 5, so a top column runs 4 units past it and its upper end stays out of
// sight even when a group is placed somewhat lower.
constexpr float kPillarFar = 9.0f;    // top columns reach this high
constexpr float kPillarDeep = -4.2f;  // bottom columns start under the floor
// FloorMoveScript returns the strip to 0 once it is past -3.9, so this width has to agree with the
// distance in that script; otherwise the floor jumps at each return.
constexpr float kFloorPeriod = 3.9f;  // the floor strip's pattern repeats every 3.9 units
constexpr float kPanelWidth = 6.4f;   // a backdrop panel
constexpr float kCloudLayerWidth = 12;

constexpr Color kAccent = Color::hex(0xff5d8f);
constexpr Color kAccentEdge = Color::hex(0xc9184a);
constexpr Color kCardInk = Color::hex(0x5b5870);

// --- sprites -------------------------------------------------------------------------------------

Vec2 native(float factor = 1) {
  // A picture of 192 pixels is 1.92 units wide at 100 pixels per unit; times kNative (0.52) it
  // becomes 1 unit, which is 192 reference pixels on screen. The factor then enlarges or shrinks
  // it evenly from there.
  return {kNative * factor, kNative * factor};
}

// A trigger or solid box on its own object (colliders take their object's scale, so sizes stay
// apart from the stretched pictures).
engine::BoxCollider2D* box(Object* o, Vec2 size, bool trigger) {
  // The size is given in the object's own units and the object keeps scale 1, while the pictures
  // are stretched on child objects. Scaling the object itself would change the deadly area along
  // with the look.
  auto* b = o->addComponent<engine::BoxCollider2D>();
  b->setSize(size);
  b->setIsTrigger(trigger);
  return b;
}

// Gives an object a body that follows its transform and is not moved by gravity or by hits. The
// floor and the cleaning zones need this because the camera carries them along as its children.
void kinematicBody(Object* o) {
  auto* body = o->addComponent<engine::Rigidbody2D>();
  body->setBodyType(engine::RigidbodyType2D::Kinematic);
}

// --- templates: candies and effects --------------------------------------------------------------

const std::vector<Template>& candyTemplates() {
  // Built on the first call and kept for the life of the process, so each candy holder copies the
  // same three templates. All three are named "Candy"; only the captured picture tells the
  // flavours apart.
  static const std::vector<Template> t = [] {
    std::vector<Template> out;
    for (const char* flavour : {"pink", "mint", "lemon"}) {
      const std::string picture = std::string("bird_candy_") + flavour;
      out.push_back(
          {"Candy", [picture] {
             // The builder runs later, whenever a candy is placed, so it captures the picture's
             // name by value: the loop's own string is gone by then.
             Object* candy = engine::world().createObject("Candy");
             candy->setTag("CandyScore");
             engine::makeSprite(
                 candy, {.name = "Look", .picture = picture, .scale = native(), .order = kCandy});
             auto* hit = candy->addComponent<engine::CircleCollider2D>();
             // A trigger reports the bird's touch without pushing it, so taking a candy does not
             // disturb the flight.
             hit->setRadius(0.26f);
             hit->setIsTrigger(true);
             candy->addComponent<bird::CandyRotate>();
             return candy;
           }});
    }
    return out;
  }();
  return t;
}

// A burst of sparkles in `colour`, tagged as a pick-up effect so the cleaning zones take it.
Template sparkleTemplate(const char* name, Color from, Color to, int count) {
  // The builder keeps the `name` pointer itself, not a copy of the text, so callers have to pass a
  // string literal or something else that outlives the template.
  return {name, [name, from, to, count] {
            Object* effect = engine::world().createObject(name);
            effect->setTag("CandyScoreEffect");
            engine::makeBurst(effect, {.count = count,
                                       .radius = 0.1f,
                                       .speed = {1.2f, 2.6f},
                                       .life = {0.35f, 0.6f},
                                       .size = {0.2f, 0.4f},
                                       .colour = {from, to},
                                       .picture = "bird_spark",
                                       .gravity = 0.15f,
                                       .rotation = {0, 360},
                                       .spin = {-180, 180},
                                       .duration = 0.6f,
                                       .fadeFrom = 0,
                                       .order = kEffect});
            // The sparkles have no collider of their own. This small trigger stands in for the
            // whole burst, so that a cleaning zone can meet the effect and remove it by its tag.
            auto* hit = effect->addComponent<engine::CircleCollider2D>();
            hit->setRadius(0.1f);
            hit->setIsTrigger(true);
            return effect;
          }};
}

const Template& candyEffect() {
  static const Template t =
      sparkleTemplate("CandyEffect", Color::hex(0xff6fb5), Color::hex(0xffd93d), 14);
  return t;
}

// The burst a lock plays on opening. It has 24 sparkles against a candy's 14, so opening a gate
// looks bigger than taking a candy.
const Template& gateEffect() {
  static const Template t =
      sparkleTemplate("GateEffect", Color::hex(0xffc93c), Color::hex(0xff8fc7), 24);
  return t;
}

// --- templates: obstacle groups ------------------------------------------------------------------

// A deadly column from `bottom` to `top` (local heights) at local x, capped at its gap end.
void column(Object* group, const std::string& name, float x, float bottom, float top,
            bool capAtTop) {
  // The object sits at the middle of the column so that the box and the stretched body can both be
  // centred on it. A bottom column from -4.2 to -1.3 gets its centre at -2.75 and a height of 2.9;
  // `top` must be above `bottom` or the size turns negative.
  Object* c = engine::makeChild(group, name, {x, (bottom + top) / 2, 0});
  // This tag marks the column as deadly. Doors and the spiky ball carry it too, and the first
  // cleaning zone uses deadly areas to find the group it has to remove.
  c->setTag("CandyDie");
  box(c, {kPillarHitWidth, top - bottom}, true);
  const float h = top - bottom;
  // The body picture is 192 x 64 pixels, or 1.92 x 0.64 units, so dividing the wanted width and
  // height by these stretches it exactly over the column. The cap is a separate sprite so that it
  // keeps its proportions.
  engine::makeSprite(c, {.name = "Body",
                         .picture = "bird_pillar",
                         .scale = {kPillarWidth / 1.92f, h / 0.64f},
                         .order = kPillar});
  // The cap's centre lies 0.15 inside the end that faces the gap. For a column 2.9 high capped at
  // the top that is 1.45 - 0.15 = 1.30 above the column's centre; for a top column it is the same
  // distance below.
  const float capY = capAtTop ? h / 2 - 0.15f : -h / 2 + 0.15f;
  engine::makeSprite(c, {.name = "Cap",
                         .picture = "bird_pillar_cap",
                         .position = {0, capY, 0},
                         .scale = native(),
                         .order = kPillar + 1});
}

// Adds only a holder, not a candy. The holder picks one of the three flavours when it wakes, so
// two copies of the same group can show different candies.
void candyAt(Object* group, Vec3 local) {
  Object* holder = engine::makeChild(group, "CandyHolder", local);
  holder->addComponent<bird::CandyScore>()->Candes = candyTemplates();
}

// Columns above and below a gap from `gapBottom` to `gapTop`.
void wall(Object* group, float x, float gapBottom, float gapTop) {
  // The bottom column is capped at its top and the top column at its bottom, so both caps face the
  // gap. The gap must lie between kPillarDeep (-4.2) and kPillarFar (9).
  column(group, "Bottom", x, kPillarDeep, gapBottom, true);
  column(group, "Top", x, gapTop, kPillarFar, false);
}

// A door closing the gap [bottom, top] at local x under `parent`; the gate's animator slides
// it by `open` when the flag is set.
Object* door(Object* parent, const std::string& name, float x, float bottom, float top) {
  // The door is placed at the middle of its gap, and its box spans the gap's full height. The
  // animator overwrites this local height, so the "from" value given to gateController has to
  // equal this middle: for the gap 0.3 to 2.6 it is 1.45.
  Object* d = engine::makeChild(parent, name, {x, (bottom + top) / 2, 0});
  d->setTag("CandyDie");
  // The door is 0.5 wide against a column's 0.82, so it stays inside the column's outline and its
  // collider adds no danger beyond it once it has slid open.
  box(d, {0.5f, top - bottom}, true);
  engine::makeSprite(d, {.name = "Bars",
                         .picture = "bird_gate",
                         .scale = {0.5f / 0.96f, (top - bottom) / 0.64f},
                         .order = kGate});
  return d;
}

// The gate's animator: "Closed" until `flag`, then "Open" (each door slides by its distance
// over 0.35 s and stays).
engine::ControllerRef gateController(const std::string& flag,
                                     const std::vector<std::pair<std::string, Vec2>>& doors) {
  // The closed clip holds each door at its starting height with a flat curve, and it loops because
  // it has to last until the lock is taken. The open clip clamps at its last key, so the doors
  // stay open rather than starting over.
  auto closed = std::make_shared<engine::AnimationClip>("Closed", engine::WrapMode::Loop);
  auto open = std::make_shared<engine::AnimationClip>("Open", engine::WrapMode::ClampForever);
  // `path` is the door's name below the object that carries the animator, so a renamed door has to
  // be renamed in this list too. In each pair x is the closed height and y the open one.
  for (const auto& [path, fromTo] : doors) {
    closed->addCurve(path, engine::ClipProperty::LocalPositionY,
                     engine::Curve::linear(0, fromTo.x, 1, fromTo.x));
    open->addCurve(path, engine::ClipProperty::LocalPositionY,
                   engine::Curve::easeInOut(0, fromTo.x, 0.35f, fromTo.y));
  }
  auto c = std::make_shared<engine::AnimatorController>();
  // The flag starts unset, so a new gate is closed. There is no transition back to "Closed": once
  // open, a gate stays open.
  c->addBool(flag);
  c->addState("Closed", closed);
  c->addState("Open", open);
  engine::AnimatorTransition t;
  t.from = "Closed";
  t.to = "Open";
  t.conditions = {{flag, engine::ConditionMode::If}};
  c->addTransition(t);
  return c;
}

// One recipe for both kinds of lock. They differ in the flag they set: Lock sets "IsMoving" and
// Lock1 "IsMoving2", so a group must pair its lock with a controller that was made for the same
// flag.
template <class LockType>
Template lockTemplate() {
  return {"Lock", [] {
            Object* lock = engine::world().createObject("Lock");
            auto* hit = lock->addComponent<engine::CircleCollider2D>();
            hit->setRadius(0.34f);
            hit->setIsTrigger(true);
            SpriteRenderer* look = engine::makeSprite(
                lock, {.name = "Lo", .picture = "bird_lock", .scale = native(), .order = kLock});
            auto* l = lock->addComponent<LockType>();
            // `Lo` is the picture's own child object, not the lock. Hiding it makes the lock
            // vanish from view while the lock object and its component remain.
            l->Lo = &look->object();
            l->EX = gateEffect();
            return lock;
          }};
}

// Static candy walls with a gap: three candies through the gap.
Object* buildCandyWall() {
  // The gap is 2.6 high and the bird's collider 0.6 across, which leaves 2 units of play. The
  // middle candy sits between the columns and the other two 0.9 before and after it, so they lead
  // a straight line through.
  Object* g = engine::world().createObject("CandyWall");
  wall(g, 0, -1.3f, 1.3f);
  for (float x : {-0.9f, 0.0f, 0.9f}) candyAt(g, {x, 0, 0});
  return g;
}

// A wide gap watched by a spiky ball going up and down its middle; candies in both lanes.
Object* buildEnemyGroup() {
  Object* g = engine::world().createObject("EnemyGroup");
  // The gap is 7 units high, far wider than in the other groups, because the ball takes up its
  // upper part.
  wall(g, 0, -3.2f, 3.8f);
  Object* ball = engine::makeChild(g, "Enemy", {0, 1.9f, 0});
  ball->setTag("CandyDie");
  auto* hit = ball->addComponent<engine::CircleCollider2D>();
  hit->setRadius(0.42f);
  hit->setIsTrigger(true);
  engine::makeSprite(ball,
                     {.name = "Look", .picture = "bird_enemy", .scale = native(), .order = kEnemy});
  auto* enemy = ball->addComponent<bird::Enemy>();
  // Enemy moves by this much each frame whatever the frame time, so the trip between 0.8 and 3.0
  // takes about 110 frames. At a higher frame rate the ball patrols faster.
  enemy->Speed = 0.02f;
  enemy->y1 = 3.0f;  // it patrols the upper half of the gap
  // With a radius of 0.42 the ball covers heights 0.38 to 3.42, so it stays clear of the top
  // column at 3.8 and never enters the lower lane, where both candies hang at -1.0 and -1.9.
  enemy->y2 = 0.8f;
  // CandyRotate turns any object about the view axis; here it makes the ball roll at 60 degrees a
  // second. The collider is a circle, so the turning does not change the deadly area.
  ball->addComponent<bird::CandyRotate>()->Speed = 60;
  candyAt(g, {0, -1.0f, 0});
  candyAt(g, {0, -1.9f, 0});
  return g;
}

// A gap closed by a gate that opens when the bird takes the lock placed before it.
Object* buildGateGroup() {
  Object* g = engine::world().createObject("GateGroup");
  wall(g, 0.3f, -1.3f, 1.3f);
  // The gate is an empty object at the group's origin that holds the door and the animator.
  // Because it has no offset, the door's heights in the clips are the same as the heights in the
  // group.
  Object* gate = engine::makeChild(g, "Gate");
  door(gate, "Door", 0.3f, -1.3f, 1.3f);
  // The door slides from 0 to 2.7. It is 2.6 high, so once open it spans 1.4 to 4.0 and has fully
  // left the gap, which ends at 1.3.
  gate->addComponent<engine::Animator>()->setController(
      gateController("IsMoving", {{"Door", {0, 2.7f}}}));
  // The locker puts one lock at one of the three poses, so the bird has to aim for it. Bird and
  // lock touch when their centres are within 0.3 + 0.34 = 0.64: a bird at height 0.6 misses a lock
  // at -0.6, and the door stays shut.
  auto* locker = g->addComponent<bird::Locker>();
  for (float y : {-0.6f, 0.0f, 0.6f})
    locker->Poses.push_back(engine::makeChild(g, "Pose", {-0.5f, y, 0}));
  locker->Lock = lockTemplate<bird::Lock>();
  // The candy hangs 0.9 behind the column, out of reach until the gate has been opened.
  candyAt(g, {1.2f, 0, 0});
  return g;
}

// The twin gates: one column with two gaps, each closed by a door; one lock opens both.
Object* buildTwinGates() {
  Object* g = engine::world().createObject("TwinGates");
  // The three columns leave two gaps, -2.6 to -0.3 and 0.3 to 2.6, each 2.3 high. The doors below
  // have to cover exactly these ranges, or a bird could slip past a closed gate.
  column(g, "Bottom", 0.3f, kPillarDeep, -2.6f, true);
  column(g, "Middle", 0.3f, -0.3f, 0.3f, true);
  column(g, "Top", 0.3f, 2.6f, kPillarFar, false);
  Object* gates = engine::makeChild(g, "Gates");
  door(gates, "Upper", 0.3f, 0.3f, 2.6f);
  door(gates, "Lower", 0.3f, -2.6f, -0.3f);
  // Each door is 2.3 high and moves 2.45 away from the middle column. The upper one goes from 1.45
  // to 3.9 and then spans 2.75 to 5.05, just clear of the gap's end at 2.6; the lower one mirrors
  // it.
  gates->addComponent<engine::Animator>()->setController(
      gateController("IsMoving2", {{"Upper", {1.45f, 3.9f}}, {"Lower", {-1.45f, -3.9f}}}));
  // There are two poses, one before each gap, and a single lock. Both doors listen to one flag, so
  // after taking the lock the bird may pass through either gap.
  auto* locker = g->addComponent<bird::Locker1>();
  for (float y : {-1.3f, 1.3f})
    locker->Poses.push_back(engine::makeChild(g, "Pose", {-0.8f, y, 0}));
  locker->Lock = lockTemplate<bird::Lock1>();
  candyAt(g, {0.3f, 1.45f, 0});
  candyAt(g, {0.3f, -1.45f, 0});
  return g;
}

// --- world ---------------------------------------------------------------------------------------

Template skyTemplate(const char* name, const char* gradient, const char* extra, Vec3 extraAt,
                     float extraScale) {
  // The two name pointers are kept as they are and read each time a sky is built, so they must
  // point to text that lasts, such as the literals in buildCamera.
  return {name, [name, gradient, extra, extraAt, extraScale] {
            Object* sky = engine::world().createObject(name);
            // The gradient is 64 x 512: stretched past the view on every side.
            engine::makeSprite(sky, {.name = "Gradient",
                                     .picture = gradient,
                                     .scale = {8.0f / 0.64f, 10.6f / 5.12f},
                                     .order = kSky});
            engine::makeSprite(sky, {.name = "Light",
                                     .picture = extra,
                                     .position = extraAt,
                                     .scale = native(extraScale),
                                     .order = kSun});
            return sky;
          }};
}

Object* buildCamera() {
  // The camera is more than the view here: the sky, the floor, the spawners, the cleaning zones
  // and the score become its children, so they keep their place on screen while the obstacles
  // stand still in the world.
  Object* camera = shell::AddMainCamera(Color::hex(0x8fd3ff));
  camera->getComponent<engine::Camera>()->setOrthographicSize(kOrthographicSize);
  // The bird starts at x 0 and CameraFollow keeps the camera half a unit ahead, so starting at 0.5
  // avoids a jump in the first frame.
  camera->transform().setPosition({0.5f, 0, -kCameraZ});
  auto* sky = engine::makeChild(camera, "RandomBackground", {0, 0, kCameraZ + 2})
                  ->addComponent<bird::RandomBackgroundScript>();
  // One of these is picked when the scene wakes, so a restart, which loads the scene again, may
  // bring another sky.
  sky->Backgrounds = {
      skyTemplate("DaySky", "bird_sky_day", "bird_sun", {1.6f, 3.6f, 0}, 1),
      skyTemplate("DawnSky", "bird_sky_dawn", "bird_rainbow", {-1.75f, 2.9f, 0}, 0.6f),
      skyTemplate("MintSky", "bird_sky_mint", "bird_sun", {-1.5f, 3.8f, 0}, 0.8f)};
  return camera;
}

void buildScenery(Object* camera) {
  Object* backdrops = engine::world().createObject("Backdrops");
  // The two hill panels stand in the world and the flight passes them. Each time the camera has
  // covered one panel's width, a panel is moved, so two pictures are enough for an endless row.
  auto* move = backdrops->addComponent<bird::BackGroundMove>();
  const char* hills[] = {"bird_hills_a", "bird_hills_b"};
  Ref<Object> panels[2];
  for (int i = 0; i < 2; ++i) {
    Object* panel = engine::makeChild(backdrops, "BackGround" + std::to_string(i + 1),
                                      {kPanelWidth * float(i), 0, -3.74f});
    // A hair wider than the panel step, so neighbours overlap instead of showing a seam.
    engine::makeSprite(panel, {.name = "Hills",
                               .picture = hills[i],
                               .position = {0, -2.35f, 0},
                               .scale = {(kPanelWidth + 0.04f) / 12.3f, kPanelWidth / 12.3f},
                               .order = kHills});
    panels[i] = panel;
  }
  move->BackGround1 = panels[0];
  move->BackGround2 = panels[1];
  // With the panels at 0 and 6.4, the first move comes when the camera reaches x 6.4. The panel at
  // 0 then jumps by 12.8, two widths, and lands right after the other one. All three values must
  // follow kPanelWidth or gaps appear.
  move->CurrentNumber = kPanelWidth;
  move->CurrentNumber2 = kPanelWidth;
  move->XNumber = 2 * kPanelWidth;
  move->cameraObject = camera;

  Object* clouds = engine::world().createObject("Clouds");
  struct Puff {
    const char* picture;
    Vec2 at;
    float scale;
  };
  // One row for each layer, with two clouds whose places are relative to the layer's centre. The
  // three differ so that the repetition is harder to notice.
  const Puff layouts[3][2] = {
      {{"bird_cloud_a", {-3.5f, 3.4f}, 0.8f}, {"bird_cloud_b", {2.2f, 2.3f}, 0.7f}},
      {{"bird_cloud_b", {-1.0f, 4.0f}, 0.9f}, {"bird_cloud_a", {3.6f, 2.9f}, 0.6f}},
      {{"bird_cloud_a", {0.5f, 3.0f}, 0.7f}, {"bird_cloud_b", {4.5f, 4.1f}, 0.6f}}};
  for (int i = 0; i < 3; ++i) {
    // The layers stand at -12, 0 and 12, created from left to right. The recycling relies on the
    // children's order and on a spacing equal to BackGroundSize, so change neither without the
    // other.
    Object* layer = engine::makeChild(clouds, "Layer" + std::to_string(i),
                                      {kCloudLayerWidth * float(i - 1), 0, 0});
    for (const Puff& p : layouts[i])
      engine::makeSprite(layer, {.name = "Cloud",
                                 .picture = p.picture,
                                 .position = {p.at.x, p.at.y, 0},
                                 .scale = native(p.scale),
                                 .order = kCloud});
  }
  auto* scroll = clouds->addComponent<bird::ScrollinGlouds>();
  scroll->BackGroundSize = kCloudLayerWidth;
  scroll->cameraObject = camera;

  // The floor strip rides on the camera and slides back against it; its collider stays put.
  Object* strip = engine::makeChild(camera, "FloorStrip", {0, -4.3f, kCameraZ});
  strip->setTag("Floor");
  // Four tiles are centred at -3.9, 0, 3.9 and 7.8 and cover -5.85 to 9.75. After sliding a full
  // period to the left they cover -9.75 to 5.85, so the range from -5.85 to 5.85 is filled at
  // every moment.
  for (int i = -1; i < 3; ++i)
    engine::makeSprite(strip, {.name = "Tile",
                               .picture = "bird_floor",
                               .position = {kFloorPeriod * float(i), 0, 0},
                               .scale = {kFloorPeriod / 7.5f, kFloorPeriod / 7.5f},
                               .order = kFloor});
  strip->addComponent<bird::FloorMoveScript>();
  // The solid floor is an object of its own so that the sliding of the strip does not drag its
  // collider along. Its box is 1.4 high around -4.35, which puts the surface at -3.65. It is not a
  // trigger, so the bird collides with it.
  Object* floor = engine::makeChild(camera, "Floor", {0, -4.35f, kCameraZ});
  floor->setTag("Floor");
  kinematicBody(floor);
  box(floor, {12, 1.4f}, false);
}

void buildSpawnersAndZones(Object* camera) {
  const std::vector<Template> groups = {
      bird_scenes::groupTemplate("CandyWall"), bird_scenes::groupTemplate("EnemyGroup"),
      bird_scenes::groupTemplate("GateGroup"), bird_scenes::groupTemplate("TwinGates")};
  // Both spawners stand at the same place to the right of the camera's centre and draw from the
  // same four groups. They take turns through the shared flags, so they do not place two groups on
  // top of each other in one turn.
  engine::makeChild(camera, "Spawner", {4.4f, -0.2f, kCameraZ})
      ->addComponent<bird::SpawnerScript>()
      ->SpawnObjects = groups;
  engine::makeChild(camera, "Spawner1", {4.4f, -0.2f, kCameraZ})
      ->addComponent<bird::SpawnerScript1>()
      ->SpawnObjects = groups;

  // Behind the bird, out of view: groups first, then what is left of candies and effects.
  struct Zone {
    const char* name;
    float x;
  };
  for (Zone z : {Zone{"CandyDestroyer", -4.6f}, Zone{"CandyDestroyer1", -4.2f},
                 Zone{"CandyScoreDes", -3.8f}}) {
    Object* o = engine::makeChild(camera, z.name, {z.x, 0, kCameraZ});
    // The candies, columns and effects built here carry colliders but no body, so the zone brings
    // the body to the meeting.
    kinematicBody(o);
    // The box is 30 units high, from -15 to 15, so nothing can pass above or below it. It is a
    // trigger because it must only notice things, not push them.
    box(o, {0.3f, 30}, true);
    // The place decides the job: -4.6 clears whole groups, -4.2 candies and effects, -3.8 candies.
    // Moving a zone across -4.5 or -4.0 would therefore also change which component it gets.
    if (z.x < -4.5f)
      o->addComponent<bird::CandyDestroyerScript>();
    else if (z.x < -4.0f)
      o->addComponent<bird::CandyDestroyerScript1>();
    else
      o->addComponent<bird::CandyScoreDes>();
  }
}

// An animator serves here as a switch between bird pictures: one state for each bird and a flag
// for every bird but the first. It is built once and shared by every later load of the scene.
engine::ControllerRef birdLooks() {
  static const engine::ControllerRef c = [] {
    auto ctl = std::make_shared<engine::AnimatorController>();
    const std::vector<bird::BirdEntry>& table = bird::birdTable();
    // Table index k belongs to the name "Bird" followed by k + 1, so the flags start at "Bird2".
    // The first bird has no flag; it shows while none of the others is set.
    for (int k = 1; k < bird::kBirds; ++k) ctl->addBool("Bird" + std::to_string(k + 1));
    for (int k = 0; k < bird::kBirds; ++k) {
      const engine::Picture* look = engine::picture(table[size_t(k)].picture);
      auto clip = std::make_shared<engine::AnimationClip>("Bird" + std::to_string(k + 1),
                                                          engine::WrapMode::Loop);
      clip->addFloat(
          "Body",
          [look](Object& o, float) {
            // The clip writes on every frame it plays, so the picture is set only when it differs.
            // The curve's value is not used; it just keeps the clip running.
            if (auto* s = o.getComponent<SpriteRenderer>(); s && s->picture() != look)
              s->setPicture(look);
          },
          engine::Curve::linear(0, 0, 1, 0));
      ctl->addState("Bird" + std::to_string(k + 1), clip);
      engine::AnimatorTransition t;
      t.to = "Bird" + std::to_string(k + 1);
      // From any state, so the look can change from one bird directly to another, without going
      // through the first.
      t.fromAnyState = true;
      // Bird 1 asks for every other flag to be unset, each other bird for its own flag alone. With
      // only "Bird7" set, Bird7's condition holds and Bird1's fails, so the two never compete.
      if (k == 0)
        for (int j = 1; j < bird::kBirds; ++j)
          t.conditions.push_back({"Bird" + std::to_string(j + 1), engine::ConditionMode::IfNot});
      else
        t.conditions = {{"Bird" + std::to_string(k + 1), engine::ConditionMode::If}};
      ctl->addAnyStateTransition(t);
    }
    return ctl;
  }();
  return c;
}

bird::BirdManager* buildBird(Object* camera) {
  Object* b = engine::world().createObject("Flappy");
  // The eye looks for the bird by this tag when it has not been given one, so the tag has to stay
  // in step with that search.
  b->setTag("Flappy");
  b->transform().setPosition({0, 0.6f, 0});
  auto* body = b->addComponent<engine::Rigidbody2D>();
  body->setMass(1);
  // Half gravity gives slow, floating falls. The strength of a lift, VelocityPerJump, is tuned
  // against it, so a change to either alters how high one tap carries the bird.
  body->setGravityScale(0.5f);
  // Without this a glancing hit would make the physics spin the bird, while its nose angle is
  // meant to come from BirdManager's birdRotation.
  body->setConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
  b->addComponent<engine::CircleCollider2D>()->setRadius(0.3f);
  engine::makeSprite(b, {.name = "Body",
                         .picture = bird::birdTable()[0].picture,
                         .scale = {0.5f, 0.5f},
                         .order = kBird});
  // The pupil is a child of the bird, so it tilts and moves with it. It is a separate picture so
  // that the eye can turn while the body's picture is swapped.
  SpriteRenderer* pupil = engine::makeSprite(b, {.name = "Pupil",
                                                 .picture = "bird_pupil",
                                                 .position = {0.17f, 0.095f, 0},
                                                 .scale = {0.5f, 0.5f},
                                                 .order = kPupil});
  auto* eye = pupil->object().addComponent<bird::Eye>();
  // The reference rides on the camera at -3.5, which is 3.0 behind the bird in level flight. That
  // offset times 0.012 is 0.036, so the pupil always leans forward; at height 0.6 it also lifts by
  // 0.007. The limit of 0.045 keeps it inside the eye.
  eye->reference = engine::makeChild(camera, "EyeReference", {-3.5f, 0, kCameraZ});
  eye->bird = b;
  eye->factor = 0.012f;
  eye->limit = 0.045f;
  auto* looks = b->addComponent<engine::Animator>();
  looks->setController(birdLooks());
  auto* voice = b->addComponent<engine::AudioSource>();
  // The source has no clip of its own. BirdManager plays the fly, death and score clips through
  // it, so it must stay silent on load.
  voice->setPlayOnAwake(false);
  auto* m = b->addComponent<bird::BirdManager>();
  m->rb = body;
  m->an = looks;
  // Lifts carry the bird at most to the wallet's band: a held voice or quick taps cannot take
  // it out of view and over the columns.
  m->ceiling = kViewTop - kHudBand - 0.3f;
  m->audioSource = voice;
  m->candyEffect = candyEffect();
  m->FlyAudioClip = engine::audio::clip("bird/fly");
  m->DeathAudioClip = engine::audio::clip("bird/death");
  m->Score1 = engine::audio::clip("bird/score1");
  m->Score2 = engine::audio::clip("bird/score2");
  m->Score3 = engine::audio::clip("bird/score3");
  // The camera needs the bird, and the bird's eye needs the camera, so the camera is built first
  // and is told about the bird only here.
  camera->addComponent<bird::CameraFollow>()->Player = b;
  return m;
}

void buildDigits(Object* camera, bird::BirdManager* m) {
  // The top bar carries the score and the wallet; the flight stays under it (the ceiling).
  engine::makeSprite(
      engine::makeChild(camera, "TopBar", {0, kViewTop - kHudBand / 2, kCameraZ}),
      {.name = "Look", .picture = "bird_top_bar", .scale = native(), .order = kDigits - 1});
  // Right of the wallet pill, clear of the sound button: three digits span 240 pixels.
  Object* score = engine::makeChild(camera, "Score", {kScoreX, kViewTop - kHudBand / 2, kCameraZ});
  auto* display = score->addComponent<bird::ScoreManagerScript>();
  // The position in the list is the digit it shows, so the pictures have to be added in the order
  // 0 to 9.
  for (int d = 0; d < 10; ++d)
    display->numberSprites.push_back(engine::picture("bird_digit_" + std::to_string(d)));
  display->digitSpacing = 0.42f;
  display->Units = engine::makeSprite(
      score, {.name = "Units", .picture = "bird_digit_0", .scale = native(), .order = kDigits});
  display->Tens = engine::makeSprite(
      score, {.name = "Tens", .picture = "bird_digit_0", .scale = native(), .order = kDigits});
  display->Hundreds = engine::makeSprite(
      score, {.name = "Hundreds", .picture = "bird_digit_0", .scale = native(), .order = kDigits});
  // Only the units show at first, so a score of 0 reads "0" and not "000".
  display->Tens->object().setActive(false);
  display->Hundreds->object().setActive(false);
  m->Score = score;
  // Hidden until the flight: BirdManager holds the reference and switches it on and off.
  score->setActive(false);
}

// --- UI helpers ----------------------------------------------------------------------------------

void icon(Object* parent, const std::string& name, const char* picture, Vec2 anchor, Vec2 at,
          Vec2 size) {
  // Icons lie on top of buttons and cards. Not being a raycast target lets a press go through to
  // the control below.
  build::image(parent, name, picture, anchor, at, size)->setRaycastTarget(false);
}

build::ButtonStyle accent(float fontSize = 56) {
  return {kAccent, kAccentEdge, Color::white(), fontSize};
}

// A round sound button: a speaker with a red cross, covered by the waves while sound is on.
// Returns the button; `waves` and `shadow` are the icons hidden while muted.
eui::Button* soundButton(Object* parent, const std::string& name, Vec2 anchor, Vec2 at,
                         std::function<void()> onClick, Ref<Object>* waves, Ref<Object>* shadow) {
  // The button has no caption; its meaning comes from the icons on its face. The same builder
  // serves the start screen and the flight, so the two buttons look alike and sit at the same
  // corner.
  eui::Button* b =
      kit::button(parent, name, "", anchor, at, {132, 132}, std::move(onClick), accent());
  Object* face = build::face(b);
  icon(face, "Speaker", "bird_icon_speaker", {0.5f, 0.5f}, {0, 0}, {96, 96});
  // The shadow is the same shape moved 4 pixels right and down, and it is made before the waves so
  // that it lies under them. It has to be hidden together with them, which is why both are handed
  // back.
  eui::Image* s = build::image(face, "MuteButtonShadow", "bird_icon_waves_shadow", {0.5f, 0.5f},
                               {28, -4}, {48, 96});
  s->setRaycastTarget(false);
  eui::Image* w =
      build::image(face, "MuteButton", "bird_icon_waves", {0.5f, 0.5f}, {24, 0}, {48, 96});
  w->setRaycastTarget(false);
  *waves = &w->object();
  *shadow = &s->object();
  return b;
}

// Shared by the two back buttons and the back key, so each way out of the game does the same.
void goBack() {
  // The host's answer is not awaited: the layout stored now decides.
  shell::Service::CallUIType();
  shell::LoadStoredHub();
}

// --- start screen --------------------------------------------------------------------------------

struct Refs {
  // Filled in step by step while the scene is built: the shop, the bird, the start screen, then
  // the restart button. Click handlers copy these references when they are made, so a builder that
  // runs before its reference is set would leave a button that does nothing.
  bird::BirdManager* bird = nullptr;
  bird::StartScreen* start = nullptr;
  Ref<Object> shop;
  Ref<eui::Button> restart;
};

// A mode switch: an icon and a title on a white card, ringed in the accent while on.
eui::Toggle* modeToggle(Object* parent, const std::string& name, const char* picture,
                        const std::string& title, Vec2 at, eui::ToggleGroup* group) {
  Object* o = build::node(parent, name, {0.5f, 0.5f}, at, {360, 220});
  // The ring is 360 x 220 and the card on it 340 x 200, so 10 pixels of the accent show all round.
  // It is the toggle's graphic, so the toggle shows it only while on.
  eui::Image* ring = build::panel(o, "On", {0.5f, 0.5f}, {0, 0}, {360, 220}, kAccent);
  eui::Image* card = build::panel(o, "Card", {0.5f, 0.5f}, {0, 0}, {340, 200}, Color::white());
  // The card takes the presses for the whole switch; the disc and the icon above it let them
  // through.
  card->setRaycastTarget(true);
  eui::Image* disc =
      build::panel(o, "Disc", {0.5f, 0.5f}, {-90, 0}, {130, 130}, kAccent, {"gallery_round", 32});
  disc->setRaycastTarget(false);
  icon(&disc->object(), "Icon", picture, {0.5f, 0.5f}, {0, 0}, {96, 96});
  build::label(o, {.name = "Title",
                   .text = title,
                   .size = 56,
                   .colour = style::ink,
                   .bold = true,
                   .position = {70, 0},
                   .box = {170, 80}});
  auto* t = o->addComponent<eui::Toggle>();
  t->setTargetGraphic(card);
  t->setGraphic(ring);
  // Both switches start off, and quietly, so that building them does not choose a mode.
  // BirdManager sets the real one.
  t->setIsOnWithoutNotify(false);
  t->setGroup(group);
  return t;
}

void buildStartScreen(Object* canvas, Refs& r) {
  Object* screen = build::fill(canvas, "StartScreenGame");
  auto* start = screen->addComponent<bird::StartScreen>();
  r.start = start;
  start->StartScreenGame = screen;
  start->bird = r.bird;

  Object* shine =
      &build::image(screen, "logo_Shine", "bird_shine", {0.5f, 1}, {0, 40}, {900, 900})->object();
  shine->getComponent<eui::Image>()->setRaycastTarget(false);
  // The candy's spin is reused to turn the rays behind the logo, at 12 degrees a second in place
  // of 100.
  shine->addComponent<bird::CandyRotate>()->Speed = 12;
  start->logo_Shine = shine;
  Object* logo = build::node(screen, "logo", {0.5f, 1}, {0, -260}, {840, 300});
  icon(logo, "Ribbon", "bird_logo", {0.5f, 0.5f}, {0, 0}, {840, 300});
  build::label(logo, {.name = "Title",
                      .text = engine::tr("bird.menu.title"),
                      .size = 104,
                      .bold = true,
                      .position = {0, 8},
                      .box = {760, 140}});
  start->logo = logo;

  // The mode card: voice or touch, with the hint of the chosen one.
  Object* card = build::node(screen, "Canvesn", {0.5f, 0}, {0, 420}, {900, 400});
  build::panel(card, "Back", {0.5f, 0.5f}, {0, 0}, {900, 400}, Color(1, 1, 1, 0.9f));
  build::label(card, {.name = "Title",
                      .text = engine::tr("bird.menu.mode"),
                      .size = 48,
                      .colour = kCardInk,
                      .bold = true,
                      .anchor = {0.5f, 1},
                      .position = {0, -22},
                      .box = {600, 64}});
  auto* group = card->addComponent<eui::ToggleGroup>();
  // The group would otherwise refuse to let the chosen switch go off. Allowing it means a click on
  // the chosen switch reaches the handlers below, which turn it on again themselves.
  group->setAllowSwitchOff(true);
  eui::Toggle* voice = modeToggle(card, "VoiceButton", "bird_icon_mic",
                                  engine::tr("bird.menu.voice"), {-200, 0}, group);
  eui::Toggle* touch = modeToggle(card, "TouchButton", "bird_icon_hand",
                                  engine::tr("bird.menu.touch"), {200, 0}, group);
  // The handlers keep references that test false once their object is gone, so a late event during
  // a scene change does nothing instead of using a dead pointer.
  Ref<bird::BirdManager> b = r.bird;
  Ref<eui::Toggle> voiceRef = voice, touchRef = touch;
  // A click on the mode that is on keeps it on: the card always shows one mode.
  voice->onValueChanged.add([b, voiceRef, touchRef](bool on) {
    if (on && b) b->VoiceControll();
    // Going off has two causes. If touch was chosen, touch is on and voice stays off. If voice
    // itself was clicked, neither is on, so voice is put back, without a notice, so that the mode
    // is not selected a second time.
    if (!on && voiceRef && touchRef && !touchRef->isOn()) voiceRef->setIsOnWithoutNotify(true);
  });
  touch->onValueChanged.add([b, voiceRef, touchRef](bool on) {
    if (on && b) b->IsTouch();
    if (!on && voiceRef && touchRef && !voiceRef->isOn()) touchRef->setIsOnWithoutNotify(true);
  });
  r.bird->VoiceButton = voice;
  r.bird->TouchButton = touch;
  eui::Text* soundHint = build::label(card, {.name = "SoundText",
                                             .text = engine::tr("bird.menu.voice_hint"),
                                             .size = 38,
                                             .colour = kCardInk,
                                             .anchor = {0.5f, 0},
                                             .position = {0, 24},
                                             .box = {840, 56}});
  // Both hints lie at the same place on the card; BirdManager shows the one for the chosen mode,
  // so they must not both be active.
  eui::Text* clickHint = build::label(card, {.name = "ClickText",
                                             .text = engine::tr("bird.menu.touch_hint"),
                                             .size = 38,
                                             .colour = kCardInk,
                                             .anchor = {0.5f, 0},
                                             .position = {0, 24},
                                             .box = {840, 56}});
  r.bird->SoundText = &soundHint->object();
  r.bird->ClickText = &clickHint->object();
  start->Canvesn = card;

  Ref<bird::StartScreen> s = start;
  eui::Button* go = kit::button(screen, "ButtonStart", engine::tr("bird.menu.start"), {0.5f, 0},
                                {-130, 230}, {540, 160},
                                [s] {
                                  if (s) s->GameStarting();
                                },
                                {style::green, style::greenEdge, Color::white(), 64});
  start->ButtonStart = &go->object();
  // The shop has to exist by now: the handler keeps this copy, and a shop built later would not
  // reach it.
  Ref<Object> shop = r.shop;
  eui::Button* shopBtn = kit::button(screen, "ShopBtn", "", {0.5f, 0}, {290, 230}, {260, 160},
                                     [shop] {
                                       if (shop) shop->setActive(true);
                                     },
                                     {style::violet, style::violetEdge, Color::white(), 52});
  icon(build::face(shopBtn), "Bag", "bird_icon_shop", {0, 0.5f}, {22, 0}, {76, 76});
  build::label(build::face(shopBtn), {.text = engine::tr("bird.menu.shop"),
                                      .size = 52,
                                      .bold = true,
                                      .position = {40, 0},
                                      .box = {150, 80}});

  eui::Button* back =
      kit::button(screen, "BackBtn", "", {0, 1}, {48, -48}, {132, 132}, goBack, accent());
  icon(build::face(back), "Arrow", "bird_icon_back", {0.5f, 0.5f}, {0, 0}, {72, 72});
  soundButton(
      screen, "MuteBtn", {1, 1}, {-48, -48},
      [s] {
        if (s) s->Mute();
      },
      &start->MuteButton, &start->MuteButtonShadow);
}

// --- flight UI -----------------------------------------------------------------------------------

void buildFlightUi(Object* canvas, Refs& r) {
  // The wallet, always in view.
  eui::Image* pill =
      kit::panel(canvas, "Wallet", {0, 1}, {200, -54}, {330, 120}, Color(1, 1, 1, 0.92f));
  icon(&pill->object(), "Coin", "bird_icon_coin", {0, 0.5f}, {18, 0}, {88, 88});
  eui::Text* bill = build::label(&pill->object(), {.name = "Bill",
                                                   .text = "0",
                                                   .size = 60,
                                                   .colour = style::ink,
                                                   .bold = true,
                                                   .anchor = {1, 0.5f},
                                                   .position = {-28, 0},
                                                   .box = {200, 90},
                                                   .align = engine::text::Anchor::MiddleRight});
  // Equal digit widths keep the amount from jittering while it counts up.
  bill->setTabularDigits(true);
  canvas->addComponent<bird::MoneyManger>()->text = bill;

  // The instructions until take-off.
  Object* intro = build::node(canvas, "IntroGUI", {0.5f, 0}, {0, 880}, {620, 100});
  build::panel(intro, "Back", {0.5f, 0.5f}, {0, 0}, {620, 100}, Color(0.17f, 0.17f, 0.23f, 0.55f))
      ->setRaycastTarget(false);
  icon(intro, "Hand", "bird_icon_hand", {0, 0.5f}, {30, 0}, {80, 80});
  build::label(intro, {.name = "Text",
                       .text = engine::tr("bird.intro"),
                       .size = 48,
                       .bold = true,
                       .position = {40, 0},
                       .box = {440, 80}});
  r.bird->IntroGUI = intro;

  // The in-flight sound button (the start screen has its own).
  Ref<bird::StartScreen> s = r.start;
  eui::Button* sound = soundButton(
      canvas, "SoundButton", {1, 1}, {-48, -48},
      [s] {
        if (s) s->Mute();
      },
      &r.bird->MuteButton, &r.bird->MuteButtonShadow);
  r.start->SoundButton = &sound->object();

  // The voice meter while voice mode listens.
  Object* meter = build::node(canvas, "VoiceMeter", {0.5f, 0}, {0, 60}, {640, 100});
  build::panel(meter, "Back", {0.5f, 0.5f}, {0, 0}, {640, 100}, Color(0.17f, 0.17f, 0.23f, 0.6f))
      ->setRaycastTarget(false);
  icon(meter, "Mic", "bird_icon_mic", {0, 0.5f}, {20, 0}, {72, 72});
  build::panel(meter, "Track", {0, 0.5f}, {110, 0}, {500, 36}, Color(1, 1, 1, 0.25f),
               {"gallery_round", 18})
      ->setRaycastTarget(false);
  eui::Image* fill = build::image(meter, "Fill", "", {0, 0.5f}, {110, 0}, {500, 36});
  // The picture is uncovered from one side according to the fill amount, so the bar's object keeps
  // its full size of 500 and the loudness only sets a fraction from 0 to 1.
  fill->setType(eui::Image::Type::Filled);
  fill->setFillMethod(eui::Image::FillMethod::Horizontal);
  fill->setFillAmount(0);
  fill->setRaycastTarget(false);
  // The meter works with barLeft 110 and barWidth 500, the place and width given to the track and
  // the fill above. Moving or resizing those means setting these two as well, or the mark no
  // longer matches the bar.
  auto* vm = meter->addComponent<bird::VoiceMeter>();
  vm->panel = meter;
  vm->fill = fill;
  // The lifting line: the threshold on the bar (the meter moves it).
  eui::Image* line =
      build::image(meter, "Line", "", {0, 0.5f}, {110 + 500 * 400 / vm->fullScale - 3, 0}, {6, 56},
                   Color::white());
  line->setRaycastTarget(false);
  // The first place of the mark follows from a threshold of 400, the bird's default, on a full
  // scale of 2000: 110 + 100 - 3 = 207. The 3 is half the mark's width, so its middle lies exactly
  // at 210.
  vm->line = line->object().getComponent<eui::RectTransform>();

  // Said when voice control finds no microphone (none, or permission refused).
  Object* notice = build::node(canvas, "NoMicNotice", {0.5f, 1}, {0, -620}, {940, 120});
  build::panel(notice, "Back", {0.5f, 0.5f}, {0, 0}, {940, 120}, Color::hex(0x2b2b3a, 0.9f))
      ->setRaycastTarget(false);
  icon(notice, "Mic", "bird_icon_mic", {0, 0.5f}, {24, 0}, {80, 80});
  build::label(notice, {.name = "Text",
                        .text = engine::tr("bird.no_mic"),
                        .size = 40,
                        .bold = true,
                        .position = {50, 0},
                        .box = {800, 90}});
  r.bird->NoMicNotice = notice;
  // Hidden until BirdManager falls back to touch mode; it then shows for noticeSeconds.
  notice->setActive(false);
}

// --- game-over panel -----------------------------------------------------------------------------

void statRow(Object* panel, const std::string& name, const std::string& caption, float y,
             eui::Text** value, float size = 72) {
  // The caption is aligned left and the value right, in boxes of equal size 170 pixels either side
  // of the centre, so all rows line up whatever the length of the numbers.
  build::label(panel, {.name = name + "Caption",
                       .text = caption,
                       .size = 44,
                       .colour = kCardInk,
                       .bold = true,
                       .anchor = {0.5f, 1},
                       .position = {-170, y},
                       .box = {300, 100},
                       .align = engine::text::Anchor::MiddleLeft});
  *value = build::label(panel, {.name = name,
                                .text = "0",
                                .size = size,
                                .colour = style::ink,
                                .bold = true,
                                .anchor = {0.5f, 1},
                                .position = {170, y},
                                .box = {300, 100},
                                .align = engine::text::Anchor::MiddleRight});
  (*value)->setTabularDigits(true);
}

void buildGameOver(Object* canvas, Refs& r) {
  Object* dead = build::fill(canvas, "Dead");
  build::dim(dead);
  Object* panel = build::node(dead, "Panel", {0.5f, 0.5f}, {0, 40}, {880, 1120});
  kit::panel(panel, "Back", {0.5f, 0.5f}, {0, 0}, {880, 1120}, style::panel);
  // The growing effect is on the panel and not on its parent, so the dimmed background covers the
  // screen at once while only the panel grows.
  panel->addComponent<kit::PopupGrow>();
  build::label(panel, {.name = "Title",
                       .text = engine::tr("bird.over.title"),
                       .size = 92,
                       .colour = style::ink,
                       .bold = true,
                       .anchor = {0.5f, 1},
                       .position = {0, -70},
                       .box = {760, 130}});
  // The score component sits on the same object that is switched on at death, while the texts it
  // fills are on the panel below.
  auto* score = dead->addComponent<bird::Score>();
  eui::Text* final = nullptr;
  eui::Text* best = nullptr;
  eui::Text* money = nullptr;
  statRow(panel, "FinalScore", engine::tr("bird.over.score"), -230, &final, 96);
  statRow(panel, "BestScore", engine::tr("bird.over.best"), -360, &best);
  statRow(panel, "YourMoney", engine::tr("bird.over.coins"), -470, &money);
  score->FinalScore = final;
  score->BestScore = best;
  score->YourMoney = money;
  // The new-record tag sits in the score row, between its caption and the score.
  eui::Image* mark = kit::panel(panel, "NewScore", {0.5f, 1}, {20, -242}, {240, 76}, style::gold);
  // A tilt of 8 degrees clockwise sets the tag apart from the straight rows.
  mark->object().transform().setLocalEulerAngles({0, 0, -8});
  build::label(&mark->object(), {.name = "Text",
                                 .text = engine::tr("bird.over.record"),
                                 .size = 40,
                                 .colour = style::ink,
                                 .bold = true,
                                 .box = {220, 60}});
  score->NewScore = &mark->object();
  // The tag stays hidden unless the score component shows it.
  mark->object().setActive(false);

  Ref<bird::StartScreen> s = r.start;
  Ref<bird::BirdManager> b = r.bird;
  eui::Button* again = kit::button(panel, "RestartBtn", engine::tr("bird.over.again"), {0.5f, 0},
                                   {0, 330}, {600, 160},
                                   [s, b] {
                                     // Two objects share the restart: the start screen is told
                                     // first, then the bird plays the click and loads the scene
                                     // again after half a second. Each is tested by itself, so one
                                     // that is gone does not stop the other.
                                     if (s) s->GameRestart();
                                     if (b) b->RestartGame();
                                   },
                                   {style::green, style::greenEdge, Color::white(), 60});
  auto* click = again->object().addComponent<engine::AudioSource>();
  // The click source sits on the button, which wakes together with the panel. Without this line
  // the sound would play at death.
  click->setPlayOnAwake(false);
  click->setClip(engine::audio::clip("bird/restart"));
  r.bird->DieSoundButton = click;
  r.restart = again;
  Ref<Object> shop = r.shop;
  kit::button(panel, "ShopBtn", engine::tr("bird.menu.shop"), {0.5f, 0}, {-150, 140}, {280, 130},
              [shop] {
                if (shop) shop->setActive(true);
              },
              {style::violet, style::violetEdge, Color::white(), 50});
  kit::button(panel, "BackBtn", engine::tr("bird.over.back"), {0.5f, 0}, {150, 140}, {280, 130},
              goBack, {style::grey, style::greyEdge, style::ink, 50});
  r.bird->Dead = dead;
  // Switched off last, once every child is in place. BirdManager keeps the reference and shows the
  // panel when the bird dies.
  dead->setActive(false);
}

// --- shop ----------------------------------------------------------------------------------------

Object* buildShop() {
  // The shop has a canvas of its own because it opens from both the start screen and the game-over
  // panel and has to lie over either.
  Object* canvas = build::canvas("ShopCanvas", 20);
  Object* shop = build::fill(canvas, "Shop");
  build::dim(shop);
  Object* panel = build::node(shop, "Panel", {0.5f, 0.5f}, {0, 0}, {1010, 1800});
  kit::panel(panel, "Back", {0.5f, 0.5f}, {0, 0}, {1010, 1800}, style::panel);
  panel->addComponent<kit::PopupGrow>();
  build::label(panel, {.name = "Title",
                       .text = engine::tr("bird.shop.title"),
                       .size = 84,
                       .colour = style::ink,
                       .bold = true,
                       .anchor = {0.5f, 1},
                       .position = {0, -50},
                       .box = {700, 110}});
  eui::Text* wallet = build::label(panel, {.name = "Money",
                                           .text = engine::tr("bird.shop.wallet", {{"n", "0"}}),
                                           .size = 44,
                                           .colour = kCardInk,
                                           .bold = true,
                                           .anchor = {0.5f, 1},
                                           .position = {0, -150},
                                           .box = {700, 60}});
  panel->addComponent<bird::Money>()->text = wallet;
  // The handler belongs to a button inside the shop, so it keeps a checked reference to the shop
  // instead of a plain pointer.
  Ref<Object> self = shop;
  eui::Button* close = kit::button(panel, "CloseBtn", "", {1, 1}, {-30, -30}, {120, 120},
                                   [self] { kit::hidePanel(self.get()); },
                                   {style::grey, style::greyEdge, style::ink, 52});
  build::label(build::face(close), {.name = "X",
                                    .text = "×",
                                    .size = 80,
                                    .colour = style::ink,
                                    .bold = true,
                                    .position = {0, 4},
                                    .box = {100, 100}});

  auto* labels = panel->addComponent<bird::BirdsText>();
  labels->BirdUseColor = Color::white();
  labels->BirdUsingColor = style::gold;
  const std::vector<bird::BirdEntry>& table = bird::birdTable();
  // Each cell: the bird on its tint, a 120 high button under it (the price on the buy button,
  // so nothing covers the bird's crest, glasses or scarf).
  constexpr float kCellW = 226, kCellH = 296, kGap = 12, kButtonH = 120;
  for (int k = 0; k < bird::kBirds; ++k) {
    // Four cells to a row, counted from the top left. Cells are 238 apart across and 308 down, and
    // subtracting 1.5 centres the four columns: k = 7 gives column 3, row 1, at (357, -548). With
    // 20 birds the last row ends at -1768, within the panel's 1800.
    const int col = k % 4, row = k / 4;
    const Vec2 at{(float(col) - 1.5f) * (kCellW + kGap), -240 - float(row) * (kCellH + kGap)};
    Object* cell = build::node(panel, "Bird" + std::to_string(k), {0.5f, 1}, at, {kCellW, kCellH});
    eui::Image* bg =
        kit::panel(cell, "BackGround", {0.5f, 0.5f}, {0, 0}, {kCellW, kCellH}, Color::white());
    bg->setRaycastTarget(false);
    labels->BackGroundColor.push_back(bg);
    build::panel(cell, "Disc", {0.5f, 1}, {0, -16}, {180, 150}, table[size_t(k)].tint,
                 {"gallery_round", 32})
        ->setRaycastTarget(false);
    icon(cell, "Look", table[size_t(k)].picture.c_str(), {0.5f, 1}, {0, -14}, {176, 147});
    icon(cell, "Pupil", "bird_pupil", {0.5f, 1}, {34, -55}, {28, 28});

    // The select button, shown once the bird is owned.
    const std::string key = bird::birdKey(k);
    Ref<bird::ShopPanel2> selectRef;
    // Made without a handler, because the handler needs the component that is added to this very
    // button in the next step.
    eui::Button* select =
        kit::button(cell, "Select", "", {0.5f, 0}, {0, 12}, {204, kButtonH}, nullptr,
                    {style::green, style::greenEdge, Color::white(), 48});
    auto* panel2 = select->object().addComponent<bird::ShopPanel2>();
    panel2->Key = key;
    panel2->BirdIndex = k;
    selectRef = panel2;
    select->onClick.add([selectRef] {
      if (selectRef) selectRef->OnClickButton();
    });
    eui::Text* use = build::label(build::face(select), {.name = "B" + std::to_string(k + 1) + "T",
                                                        .text = engine::tr("bird.shop.use"),
                                                        .size = 48,
                                                        .bold = true,
                                                        .box = {180, 80}});
    // This list and BackGroundColor get an entry for every bird, so index k is bird k.
    labels->BT.push_back(use);
    // The first bird is not for sale. It gets no buy button, and its select button stays visible.
    if (k == 0) continue;
    // This list starts with the second bird, so bird k is at index k - 1, unlike the two lists
    // above. Adding a bird before the `continue` would shift it.
    labels->birdsButtonShop.push_back(&select->object());
    select->object().setActive(false);

    // The buy panel in the select button's place, its price on its face.
    Ref<bird::ShopPanelOne> buyRef;
    eui::Button* buy = kit::button(cell, "Buy", "", {0.5f, 0}, {0, 12}, {204, kButtonH}, nullptr,
                                   {style::violet, style::violetEdge, Color::white(), 48});
    Object* price = build::node(build::face(buy), "Price", {0.5f, 0.5f}, {0, 0}, {190, 90});
    icon(price, "Coin", "bird_icon_coin", {0, 0.5f}, {4, 0}, {60, 60});
    eui::Text* amount = build::label(price, {.name = "Amount",
                                             .text = std::to_string(table[size_t(k)].price),
                                             .size = 48,
                                             .bold = true,
                                             .anchor = {1, 0.5f},
                                             .position = {-8, 0},
                                             .box = {120, 70},
                                             .align = engine::text::Anchor::MiddleRight});
    amount->setTabularDigits(true);
    auto* panel1 = buy->object().addComponent<bird::ShopPanelOne>();
    panel1->BirdPrice = table[size_t(k)].price;
    panel1->Key = key;
    panel1->BirdPriceText = price;
    // Buy and select share one place and size. The buy panel is given the select button so that it
    // can show it in its own place once the bird is owned.
    panel1->Button2 = &select->object();
    buyRef = panel1;
    buy->onClick.add([buyRef] {
      if (buyRef) buyRef->OnClickButton();
    });
  }
  // The whole shop is hidden by this one object; its canvas stays active, so opening it is a
  // single setActive(true).
  shop->setActive(false);
  return shop;
}

// --- the scene -----------------------------------------------------------------------------------

void buildSoundBird() {
  // The order of the calls below matters. The scenery, the bird and the digits hang on the camera,
  // and the start screen, the flight UI and the game-over panel copy references from `r` that the
  // earlier calls have set.
  Object* camera = buildCamera();
  buildScenery(camera);
  // The meter runs before the bird, so a loud frame lifts the bird in that same frame.
  auto* mic = engine::world().createObject("Microphone")->addComponent<bird::MicrophoneLevel>();
  Refs r;
  r.shop = buildShop();
  Object* canvas = kit::canvas();
  r.bird = buildBird(camera);
  buildDigits(camera, r.bird);
  buildSpawnersAndZones(camera);

  Object* shopManager = engine::world().createObject("ShopManager");
  auto* shop = shopManager->addComponent<bird::ShopManger>();
  // The shop works on the bird's own animator, so picking a bird changes the one in the scene
  // through its flags.
  shop->Myan = r.bird->an;
  auto* shopSound = shopManager->addComponent<engine::AudioSource>();
  shopSound->setPlayOnAwake(false);
  shop->source = shopSound;
  shop->CashBuying = engine::audio::clip("bird/cash");
  shop->CantPurchaseSound = engine::audio::clip("bird/refuse");

  Object* music = engine::world().createObject("Music");
  auto* tune = music->addComponent<engine::AudioSource>();
  tune->setClip(engine::audio::clip("bird/music"));
  tune->setLoop(true);
  tune->setVolume(0.6f);
  music->addComponent<bird::PlayMusicOrNot>()->music = tune;

  buildStartScreen(canvas, r);
  buildFlightUi(canvas, r);
  buildGameOver(canvas, r);
  // The bird and the start screen need each other. The start screen got the bird when it was
  // built; the way back can be set only now that both exist.
  r.bird->startScreen = r.start;
  r.bird->microphone = mic;
  // The microphone measures the room only while the start screen is visible, so the noise of the
  // flight does not raise the threshold.
  mic->roomScreen = &r.start->object();

  Ref<Object> shopPanel = r.shop;
  canvas->addComponent<kit::BackKey>()->onBack = [shopPanel] {
    // The back key first closes an open shop and stays in the game; only a press with the shop
    // closed leaves. Testing the reference first covers a shop that has already been destroyed.
    if (Object* s = shopPanel.get(); s && s->activeSelf()) {
      s->setActive(false);
      return;
    }
    goBack();
  };

  auto* autoplayer =
      engine::world().createObject("Autoplayer")->addComponent<bird::BirdAutoplayer>();
  autoplayer->bird = r.bird;
  autoplayer->startScreen = r.start;
  // Set here at the end because the restart button comes from the game-over panel, the last part
  // of the UI to be built.
  autoplayer->restartButton = r.restart;
}

}  // namespace

// --- templates by name ---------------------------------------------------------------------------

namespace bird_scenes {
const Template& groupTemplate(const std::string& name) {
  // The templates are static, so the returned reference stays valid for the whole process. Each
  // holds only a name and a builder, and the group is built afresh each time one is placed.
  static const Template wallT{"CandyWall", buildCandyWall};
  static const Template enemyT{"EnemyGroup", buildEnemyGroup};
  static const Template gateT{"GateGroup", buildGateGroup};
  static const Template twinT{"TwinGates", buildTwinGates};
  if (name == "EnemyGroup") return enemyT;
  if (name == "GateGroup") return gateT;
  if (name == "TwinGates") return twinT;
  // An unknown name gives the candy wall instead of an error, so a misspelt group shows up as too
  // many plain walls.
  return wallT;
}
}  // namespace bird_scenes

void registerBirdScenes() {
  // The leading :: is needed because `kit` inside this namespace is an alias for shell::ui. The
  // name has to match the one in the game's descriptor, where its build index comes from. The
  // builder runs at each load of the scene, a restart included.
  engine::registerScene({"SoundBird", ::kit::buildIndexOf("SoundBird"), buildSoundBird});
}

}  // namespace playbox
