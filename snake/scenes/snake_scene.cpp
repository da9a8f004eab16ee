// Scene "Snake": a dark board seen from above by an orthographic camera, the snake on
// "PlayerManager", four rows of five slots recycled ahead of the snake, the start menu with the
// skin preview, the HUD, the revive and game-over panels and the skin shop.
//
// World layout: x across (five lanes one unit wide, x -2..2), z forward (up the screen), y up
// towards the camera. The balls run at y -7.91 (the height the run sets), the rows stand with
// their centres at y -7.85 so blocks and tokens meet the head's sphere.
//
// Sections: layout - materials and world pieces - templates - course - camera - UI - scene.
#include "snake/scenes/snake_scenes.h"

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"
#include "engine/physics3d/physics3d.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/picture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/strings/strings.h"
#include "engine/ui/build.h"
#include "engine/ui/style.h"
#include "engine/ui/ui.h"
#include "kit/audio_controller.h"
#include "kit/game.h"
#include "shell/main_camera.h"
#include "shell/service.h"
#include "shell/ui_kit.h"
#include "snake/autoplayer.h"
#include "snake/blocks.h"
#include "snake/display.h"
#include "snake/player_movment.h"
#include "snake/tables.h"

namespace playbox {

using engine::Color;
using engine::Object;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;
namespace eui = engine::ui;
namespace build = engine::ui::build;
namespace style = engine::ui::style;
namespace sui = shell::ui;

namespace {

// --- layout --------------------------------------------------------------------------------------

constexpr int kLanes = 5;
constexpr int kRows = 4;
// Neighbouring rows stand 7 units apart, so with kFirstRowZ the four rows start at z 9, 16, 23 and
// 30. buildCamera uses the same two values for the place beyond the last row, so the spacing stays
// even when a recycled row goes there.
constexpr float kRowSpacing = 7;
constexpr float kFirstRowZ = 9;
constexpr float kRowY = -7.85f;
// A unit-high block centred at kRowY reaches from y -8.35 to -7.35. The board at -8.3 therefore
// cuts 0.05 into its foot, which leaves no slit between block and ground.
constexpr float kBoardY = -8.3f;
constexpr float kCameraHeight = 10;
constexpr float kBallScale = 0.5f;
// The lanes end at x -2.5 and 2.5, so 2.9 leaves a margin of 0.4 on either side of the board in
// view.
constexpr float kHalfView = 2.9f;  // half the visible width, world units

constexpr Color kBoard = Color::hex(0x141b3d);
constexpr Color kLaneRule = Color(1, 1, 1, 0.05f);
constexpr Color kEdge = Color::hex(0x5b6bd6);
constexpr Color kWall = Color::hex(0xc9d2ff);
constexpr Color kAccent = Color::hex(0x3ddcb0);
constexpr Color kAccentEdge = Color::hex(0x1f9e7c);
constexpr Color kSoft = Color::hex(0x6b6790);
// Tokens are violet with a green plus, never the wallet's gold: they add balls, not coins.
constexpr Color kTokenRim = Color::hex(0x4529b8);
constexpr Color kTokenBurst = Color::hex(0xb9a6ff);

// The quarter turn about x leaves a picture's local x on world x and lays its local y along world
// z. The y of a flat sprite's scale is thus its length up the screen, not its height. The camera
// uses the same rotation, so flat pictures and text face it upright.
const Quat kFaceUp = Quat::euler({90, 0, 0});  // sprites and text lie flat, read from above

// Prefixes the game's own sound folder. Sounds shared with another folder, such as "knife/tick",
// have to go through engine::audio::clip directly.
engine::Clip clip(const std::string& name) {
  return engine::audio::clip("snake/" + name);
}

// --- materials and world pieces ------------------------------------------------------------------

engine::MaterialRef unlit(Color c) {
  // The colour is changed to unlit on the material just made, so the pieces show their flat colour
  // whatever lighting the scene has.
  auto m = engine::Material::make(c);
  m->setUnlit(true);
  return m;
}

engine::SpriteRenderer* flatSprite(Object* parent, const std::string& name, const char* picture,
                                   Vec3 local, Vec2 scale, int order,
                                   Color colour = Color::white()) {
  // Everything lies flat and is seen from straight above, so the sorting order decides what covers
  // what. The values used in this scene are -100 for the ground, -90 for rules and edges, 4 and 5
  // for a block's shade and gloss, 8 for a token, 10 for a ball, 20 for block and token numbers
  // and 25 for the ball count. A new piece needs a value that fits between these.
  return engine::makeSprite(parent, {.name = name,
                                     .picture = picture,
                                     .position = local,
                                     .rotation = kFaceUp,
                                     .scale = scale,
                                     .order = order,
                                     .colour = colour});
}

engine::TextMesh* flatText(Object* parent, const std::string& name, Vec3 local, Quat rotation,
                           float size, int order) {
  // The rotation is a parameter, unlike in flatSprite, because a token's number hangs under a
  // parent that is turned over and needs a different local turn to read upright. The "0" is a
  // placeholder. Callers pass on the text's object, since the scripts hold objects and not
  // TextMesh components.
  Object* o = engine::world().createObject(name, &parent->transform());
  o->transform().setLocalPosition(local);
  o->transform().setLocalRotation(rotation);
  auto* t = o->addComponent<engine::TextMesh>();
  t->setSize(size);
  t->setBold(true);
  t->setColor(Color::white());
  t->setAnchor(engine::text::Anchor::MiddleCenter);
  t->setAlignment(engine::text::HAlign::Center);
  t->setSortingOrder(order);
  t->setText("0");
  return t;
}

// A thin dark outline and a drop under a world text, so a white number stays readable on the
// palette's pale blocks.
void shadowText(engine::TextMesh* text) {
  // The outline and the drop scale with the text, so the size must be set before this runs. For a
  // block's number of size 0.46, d is 0.0184: the outline is 0.0184 wide and the shadow is shifted
  // by 0.0092 sideways and about 0.044 along the other axis.
  const float d = text->size() * 0.04f;
  text->setEffects({.outlineColor = Color::hex(0x2b2b3a, 0.5f),
                    .outlineWidth = d,
                    .shadowColor = Color::hex(0x2b2b3a, 0.35f),
                    .shadowOffset = {d * 0.5f, d * 2.4f}});
}

Object* meshBox(Object* parent, const std::string& name, Vec3 local, Vec3 scale,
                engine::MaterialRef material) {
  // With a null parent the box becomes a root object, and the local position then equals the world
  // position. The box gets no collider here; a caller that wants one adds it, as the wall template
  // does.
  Object* o = engine::world().createObject(name, parent ? &parent->transform() : nullptr);
  o->transform().setLocalPosition(local);
  o->transform().setLocalScale(scale);
  o->addComponent<engine::MeshFilter>()->setSharedMesh(
      engine::Mesh::primitive(engine::Mesh::Primitive::Cube));
  o->addComponent<engine::MeshRenderer>()->setSharedMaterial(std::move(material));
  return o;
}

// --- templates -----------------------------------------------------------------------------------

engine::Template burstTemplate(Color colour, int count, float speed) {
  // A template is a name plus a function that builds the object. The colour, count and speed are
  // captured by value because the function runs when a burst is wanted, long after burstTemplate
  // has returned.
  return {"Effect", [colour, count, speed] {
            Object* o = engine::world().createObject("Effect");
            auto* b = o->addComponent<snake::Burst>();
            b->picture = engine::picture("snake_spark");
            b->colour = colour;
            b->count = count;
            b->speed = speed;
            return o;
          }};
}

// A ball: tag "Player", a sphere collider (its radius is the follow threshold), its own sphere
// mesh (hidden: the picture shows the skin) and the skin picture as first child.
engine::Template ballTemplate() {
  return {"Ball", [] {
            Object* b = engine::world().createObject("Ball");
            // Block and token contacts can recognise a ball by this tag, and the head and the
            // balls that follow it share it because they come from the same template.
            b->setTag("Player");
            // The scale applies to everything below it: the collider's radius of 0.5 becomes 0.25
            // world units, so a ball is 0.5 across, half a lane. Changing kBallScale changes the
            // collider, the picture and the head's count label together.
            b->transform().setLocalScale({kBallScale, kBallScale, kBallScale});
            b->addComponent<engine::SphereCollider>()->setRadius(0.5f);
            b->addComponent<engine::MeshFilter>()->setSharedMesh(
                engine::Mesh::primitive(engine::Mesh::Primitive::Sphere));
            auto* mesh = b->addComponent<engine::MeshRenderer>();
            mesh->setSharedMaterial(unlit(Color::white()));
            // Only the renderer is switched off. The collider does not depend on it, so the ball
            // still touches blocks while the flat picture is all that is seen.
            mesh->setEnabled(false);
            // 128-pixel pictures: 1.28 units, shown one ball across.
            flatSprite(b, "Sprite", "snake_body_0", {0, 0.3f, 0}, {0.78f, 0.78f}, 10);
            return b;
          }};
}

// A unit cube drawn 0.92 across, shared by every block.
engine::MeshRef blockMesh() {
  static engine::Static<engine::MeshRef> mesh;
  // The mesh is made on the first call and the same one is handed out afterwards, so spawning
  // blocks does not build new geometry. Because it is shared, changing its vertices for one block
  // would change the others too.
  if (!*mesh) {
    engine::MeshRef m = engine::Mesh::makeCube();
    std::vector<Vec3> v = m->vertices();
    // Only x and z shrink; the height stays one unit, so the top face remains at local y 0.5 where
    // the shade and gloss are placed around it. A corner at 0.5 moves to 0.46, which leaves a gap
    // of 0.08 between blocks in neighbouring lanes.
    for (Vec3& p : v) p = {p.x * 0.92f, p.y, p.z * 0.92f};
    m->setVertices(std::move(v));
    // The vertices have moved since the cube was made, so its bounds are worked out again to match
    // the narrower shape.
    m->recalculateBounds();
    *mesh = m;
  }
  return *mesh;
}

engine::Template normalBlockTemplate(const std::vector<Color>& palette) {
  // The palette arrives by reference but is captured as a copy. The template is kept by the rows
  // and builds blocks during the run, so it must not depend on the caller's vector.
  return {"NormalBlock", [palette] {
            Object* b = engine::world().createObject("NormalBlock");
            b->setTag("BlockCollider");
            // The cube is drawn a little inside its collider so neighbours show a gap.
            b->addComponent<engine::MeshFilter>()->setSharedMesh(blockMesh());
            b->addComponent<engine::MeshRenderer>()->setSharedMaterial(unlit(Color::white()));
            b->addComponent<engine::BoxCollider>();
            // The snake comes from negative z, so the shade is centred on the block's front edge
            // at local z -0.5. It lies 0.01 below the top face, while the gloss lies 0.01 above it
            // and has the higher sorting order.
            auto* shade = flatSprite(b, "SideShade", "snake_block_shade", {0, 0.49f, -0.5f},
                                     {0.76f, 0.6f}, 4);
            auto* gloss =
                flatSprite(b, "SideGloss", "snake_block_top", {0, 0.51f, 0}, {0.72f, 0.72f}, 5);
            // At 0.55 the number lies above the gloss at 0.51, and order 20 keeps it over the ball
            // pictures, which use 10.
            engine::TextMesh* count = flatText(b, "Count", {0, 0.55f, 0}, kFaceUp, 0.46f, 20);
            shadowText(count);
            auto* block = b->addComponent<snake::NormalBlock>();
            // The script gets the child objects here, as the block is built. A block assembled
            // without these lines would have no number to write and no side pieces to reach.
            block->_TextCount = &count->object();
            block->_SideBlock = {&shade->object(), &gloss->object()};
            block->palette = palette;
            block->_Effect = burstTemplate(Color::white(), 14, 5);
            return b;
          }};
}

engine::Template tokenTemplate() {
  return {"IncreseBlock", [] {
            Object* t = engine::world().createObject("IncreseBlock");
            t->setTag("Increse");
            t->addComponent<engine::MeshFilter>()->setSharedMesh(
                engine::Mesh::primitive(engine::Mesh::Primitive::Capsule));
            t->addComponent<engine::MeshRenderer>()->setSharedMaterial(unlit(kTokenRim));
            auto* cap = t->addComponent<engine::CapsuleCollider>();
            // As a trigger the token reports the contact without stopping the snake, while the
            // collider of a numbered block is left solid.
            cap->setIsTrigger(true);
            // As wide as the picture (0.32 units across the flattened token), so a head that
            // touches the disc takes it.
            cap->setRadius(1.0f);
            // The token lies turned over (a half turn about x): its up is the world's down, so
            // its children are placed and turned in its flipped, flattened space.
            const Quat up = Quat::euler({-90, 0, 0});
            Object* pic = engine::world().createObject("Picture", &t->transform());
            // The negative height is upwards in the world, because the parent is turned over. The
            // number at -3 lies higher still than this picture at -1.5.
            pic->transform().setLocalPosition({0, -1.5f, 0});
            pic->transform().setLocalRotation(up);
            // Two thirds of a lane across: a token reads at a glance beside the blocks.
            pic->transform().setLocalScale({1.6f, 1.6f, 1});
            auto* s = pic->addComponent<engine::SpriteRenderer>();
            s->setPicture(engine::picture("snake_token"));
            s->setSortingOrder(8);
            // The number on the disc's middle, white on its dark violet.
            engine::TextMesh* count = flatText(t, "Count", {0, -3, 0}, up, 1.1f, 20);
            auto* token = t->addComponent<snake::IncreseBlock>();
            // As with a block, the script is handed the number's object and a burst of its own,
            // here in the token's violet.
            token->_TextCount = &count->object();
            token->_Effect = burstTemplate(kTokenBurst, 12, 4);
            return t;
          }};
}

engine::Template lineBlockTemplate() {
  return {"LineBlock", [] {
            Object* l = engine::world().createObject("LineBlock");
            auto* line = l->addComponent<snake::LineBlock>();
            // The two outer walls stand on the lane's borders and the middle one on its centre
            // line, measured from the line block's origin. Each is 3.1 long around z 1.95, so it
            // runs from 0.4 to 3.5. It starts 0.1 inside the back of a block standing at the same
            // origin, whose rear face is at 0.5, and leaves 3 units free before the front of the
            // next row at 6.5.
            const float xs[3] = {-0.5f, 0, 0.5f};
            for (int i = 0; i < 3; ++i) {
              // From the row's front line to three units past it, between the rows.
              Object* w = meshBox(l, "Wall" + std::to_string(i), {xs[i], 0, 1.95f},
                                  {0.1f, 0.9f, 3.1f}, unlit(kWall));
              // The tag tells walls from numbered blocks, which carry "BlockCollider". The
              // collider is added here because meshBox makes only the visible box.
              w->setTag("Wall");
              w->addComponent<engine::BoxCollider>();
              auto* faces = w->addComponent<snake::BoxShaderDivided>();
              faces->ItemTexture = engine::picture("snake_block_face");
              // The walls are stored from left to right, so index 0 is the one at x -0.5, index 1
              // the middle one and index 2 the one at 0.5.
              line->_LineSet.push_back(w);
            }
            return l;
          }};
}

// --- course --------------------------------------------------------------------------------------

void buildCourse(const snake::SnakeTables& tables) {
  // Marks the first row's place. The four rows share this one object as their reset position, so
  // it must keep the z that row 0 starts with.
  Object* resetAt = engine::world().createObject("RowReset");
  resetAt->transform().setPosition({0, kRowY, kFirstRowZ});
  // The three templates are made once and copied into the rows below, so the rows spawn alike and
  // a change to a template reaches the whole course.
  const engine::Template normal = normalBlockTemplate(tables.palette);
  const engine::Template token = tokenTemplate();
  const engine::Template line = lineBlockTemplate();
  for (int r = 0; r < kRows; ++r) {
    Object* row = engine::world().createObject("BlockSpwan" + std::to_string(r));
    row->setTag("BlockSpwan");
    // Row 0 stands at z 9, row 1 at 16, row 2 at 23 and row 3 at 30. Rows are root objects rather
    // than children of the camera, so the snake and the view move past them.
    row->transform().setPosition({0, kRowY, kFirstRowZ + kRowSpacing * float(r)});
    // A thin trigger across the row: what the recycling area meets.
    auto* across = row->addComponent<engine::BoxCollider>();
    // The trigger must not be solid, since the snake has to run through the row's line between its
    // blocks. It is 5 wide to match the lanes and only 0.2 deep, so that the contact falls close
    // to the row's own z.
    across->setIsTrigger(true);
    across->setSize({5, 1, 0.2f});
    auto* script = row->addComponent<snake::BlockScript>();
    for (int i = 0; i < kLanes; ++i) {
      Object* slot = engine::world().createObject("Slot" + std::to_string(i), &row->transform());
      // The division is between integers, so 5 / 2 is 2 and the slots land on x -2, -1, 0, 1 and
      // 2. A division in floats would give 2.5 and shift the slots half a lane to the left.
      slot->transform().setLocalPosition({float(i - kLanes / 2), 0, 0});
      // Slots are added from left to right, so the index in _SpwanPoint is also the lane number.
      script->_SpwanPoint.push_back(slot);
    }
    script->_NormalBlock_Prefab = normal;
    script->_CapBlock_Prefab = token;
    script->_LineBlock_Prefab = line;
    script->_ResetPositionObj = resetAt;
  }
}

// --- camera --------------------------------------------------------------------------------------

// Places `child` under the camera at a world pose (the camera looks straight down).
void underCamera(Object* camera, Object* child, Vec3 world, Quat rotation) {
  // The parent is set first, without keeping the world pose, and the world position and rotation
  // follow. In the opposite order the pose would be taken as local to the camera, which is turned
  // by 90 degrees, and the piece would end up elsewhere. The camera must already stand in its
  // starting place when this is called; from then on it carries the child along.
  child->transform().setParent(&camera->transform(), false);
  child->transform().setPosition(world);
  child->transform().setRotation(rotation);
}

Object* buildCamera() {
  Object* cam = shell::AddMainCamera(kBoard);
  const float startZ = 2.8f;
  // The head starts at z 0, so a camera at 2.8 shows it below the middle of the screen and leaves
  // more of the course visible ahead of it.
  cam->transform().setPosition({0, kCameraHeight, startZ});
  cam->transform().setRotation(kFaceUp);
  auto* c = cam->getComponent<engine::Camera>();
  // The board lies at y -8.3 and the camera at 10, a distance of 18.3, so the board, the rows and
  // the balls fall well between the near and far planes.
  c->setClipPlanes(0.3f, 100);
  cam->addComponent<engine::AudioListener>();
  // This source is set up for looping music at a quarter of full volume. It gets no clip here and
  // does not play by itself, so it stays silent until other code starts it.
  auto* music = cam->addComponent<engine::AudioSource>();
  music->setLoop(true);
  music->setPlayOnAwake(false);
  music->setVolume(0.25f);
  auto* follow = cam->addComponent<snake::CameraMove>();
  follow->_z = -2.8f;
  follow->_i = kHalfView;
  follow->_y = 1;

  // The board rides with the camera: its lane rules and edges never end.
  Object* board = engine::world().createObject("Board");
  // The board keeps an identity rotation in the world although its parent is turned, so the pieces
  // below can be placed in plain world directions: x across, y up, z forward.
  underCamera(cam, board, {0, kBoardY, startZ}, Quat::identity());
  flatSprite(board, "Ground", "snake_board", {0, 0, 0}, {1.0f, 4.2f}, -100);
  // Five lanes have four inner borders: i from 1 to 4 gives x -1.5, -0.5, 0.5 and 1.5. The rules
  // lie 0.01 above the ground and the edges 0.02, so the flat pieces do not share a plane.
  for (int i = 1; i < kLanes; ++i)
    flatSprite(board, "Rule", "snake_lane", {float(i) - 2.5f, 0.01f, 0}, {0.5f, 8}, -90, kLaneRule);
  // The edges are centred just outside the lanes' outer borders at 2.5, so the line does not lie
  // over the middle of an outer lane.
  for (float x : {-2.53f, 2.53f})
    flatSprite(board, "Edge", "snake_lane", {x, 0.02f, 0}, {0.9f, 8}, -90, kEdge);

  // The recycling area, below the bottom of the view, and where recycled rows go.
  Object* recycle = engine::world().createObject("BlockDestroy");
  // The area starts at z -6.2, and being a child of the camera it stays 9 units behind it. In a
  // 9:16 view 5.8 units wide the lower edge is about 5.2 behind the camera, so a row's line has
  // left the screen before it gets here.
  underCamera(cam, recycle, {0, kRowY, startZ - 9}, Quat::identity());
  // The rows have colliders but no rigid body, so the body for these contacts sits on this side.
  // It is kinematic and free of gravity because the camera moves it; otherwise it would fall away
  // from the rows' height.
  auto* body = recycle->addComponent<engine::Rigidbody>();
  body->setIsKinematic(true);
  body->setUseGravity(false);
  auto* area = recycle->addComponent<engine::BoxCollider>();
  area->setIsTrigger(true);
  // 8 units across is wider than the rows' 5, and 1 unit of depth meets the thin row triggers at
  // the same height as the camera moves forward.
  area->setSize({8, 2, 1});
  Object* ahead = engine::world().createObject("RowSpawnPoint");
  // 9 + 7 * 4 is 37, one spacing beyond the last row at 30. A row placed there continues the
  // course without a gap or an overlap. The object is not under the camera, so it does not drift
  // with the view.
  ahead->transform().setPosition({0, kRowY, kFirstRowZ + kRowSpacing * kRows});
  ahead->addComponent<snake::CourseEnd>()->rowSpacing = kRowSpacing;
  recycle->addComponent<snake::BlockDestroy>()->_SpwanPoint = ahead;
  return cam;
}

// --- UI ------------------------------------------------------------------------------------------

using Call = void (snake::PlayerMovment::*)();

// Turns a method without arguments into a click handler. The handler holds a Ref and looks the
// player up at each click, so a click that comes after the player is gone does nothing. Methods
// that take an argument, such as AskToBuy, need a lambda of their own.
std::function<void()> call(snake::PlayerMovment* p, Call method) {
  engine::Ref<snake::PlayerMovment> ref = p;
  return [ref, method] {
    if (snake::PlayerMovment* m = ref.get()) (m->*method)();
  };
}

eui::Text* coinPill(Object* parent, const std::string& name, Vec2 anchor, Vec2 at) {
  // Returns the amount's text rather than the pill, because callers add it to _CoinText, the list
  // of labels that show the wallet.
  Object* pill = &sui::panel(parent, name, anchor, at, {360, 104}, Color(0, 0, 0, 0.35f))->object();
  build::image(pill, "Coin", "coin", {0, 0.5f}, {20, 0}, {72, 72})->setRaycastTarget(false);
  eui::Text* t = build::label(pill, {.name = "Text",
                                     .text = engine::tr("snake.hud.coins", {{"n", "0"}}),
                                     .size = 40,
                                     .bold = true,
                                     .anchor = {1, 0.5f},
                                     .position = {-24, 0},
                                     .box = {250, 80},
                                     .align = engine::text::Anchor::MiddleRight});
  // Digits of equal width keep the amount from shifting sideways as its value changes.
  t->setTabularDigits(true);
  return t;
}

void buildHud(Object* gameplay, snake::PlayerMovment* p) {
  // The image has alpha 0: it draws nothing but gives PlayArea a rectangle of 1080 by 1920 for
  // touches. It is built first, so the top bar lies over it.
  Object* area =
      &build::image(gameplay, "PlayArea", "", {0.5f, 0.5f}, {0, 0}, {1080, 1920}, Color(0, 0, 0, 0))
           ->object();
  area->addComponent<snake::PlayArea>();
  // The top bar keeps the score and the wallet clear of the blocks running under them.
  eui::Image* bar = build::image(gameplay, "TopBar", "", {0.5f, 1}, {0, 0}, {1080, 200},
                                 Color(0.04f, 0.05f, 0.14f, 0.82f));
  // The bar and the score let touches through, so a finger on them still reaches the play area
  // underneath.
  bar->setRaycastTarget(false);
  eui::Text* score = build::label(
      &bar->object(), {.name = "Score", .text = "0", .size = 110, .bold = true, .box = {500, 150}});
  score->setTabularDigits(true);
  score->setRaycastTarget(false);
  p->_ScoreText = score;
  p->_CoinText.push_back(coinPill(&bar->object(), "CoinPill", {1, 0.5f}, {-48, 0}));
  p->hudBar = &bar->object();
}

void skinPreview(Object* parent, snake::PlayerMovment* p, Vec2 at) {
  // The balls are built from the tail up to the head because later siblings are drawn over earlier
  // ones, so each ball overlaps the one behind it and the head ends on top. The body balls stand
  // at y 80, -20 and -120; at 110 across and 100 apart they overlap by 10.
  Object* preview = build::node(parent, "SkinPreview", {0.5f, 0.5f}, at, {200, 560});
  auto ball = [&](const std::string& name, float y, float size) {
    eui::Image* img =
        build::image(preview, name, "snake_body_0", {0.5f, 0.5f}, {0, y}, {size, size});
    img->setRaycastTarget(false);
    return img;
  };
  p->_StartMenuTailImage = ball("Tail", -220, 96);
  // The loop counts down for the drawing order, while inserting at the front keeps the list in
  // body order: index 0 is the ball next to the head.
  for (int i = 2; i >= 0; --i)
    p->_StartMenuBodyImage.insert(
        p->_StartMenuBodyImage.begin(),
        ball("Body" + std::to_string(i), 180.0f - 100.0f * float(i + 1), 110));
  p->_StartMenuHeadImage = ball("Head", 190, 130);
}

void buildStartMenu(Object* menu, snake::PlayerMovment* p) {
  // Built before the menu's other pieces so that it lies behind them. At 0.55 alpha it darkens the
  // board without hiding it.
  build::image(menu, "Shade", "", {0.5f, 0.5f}, {0, 0}, {1080, 1920},
               Color(0.03f, 0.04f, 0.12f, 0.55f));
  build::label(menu, {.name = "Title",
                      .text = engine::tr("snake.menu.title"),
                      .size = 110,
                      .bold = true,
                      .anchor = {0.5f, 1},
                      .position = {0, -240},
                      .box = {900, 150}});
  eui::Text* sub = build::label(menu, {.name = "Subtitle",
                                       .text = engine::tr("snake.menu.subtitle"),
                                       .size = 40,
                                       .colour = Color::hex(0xc9d2ff),
                                       .bold = true,
                                       .anchor = {0.5f, 1},
                                       .position = {0, -380},
                                       .box = {900, 60}});
  // The hint sways gently between the board's pale blue and the accent.
  auto* sway = sub->object().addComponent<snake::ColorC>();
  sway->colorStart = Color::hex(0xc9d2ff);
  sway->colorEnd = kAccent;
  sway->duration = 1.2f;
  sway->minimum = -24;
  sway->maximum = 24;
  skinPreview(menu, p, {0, 60});
  build::ButtonStyle go{kAccent, kAccentEdge, Color::white(), 64};
  sui::button(menu, "StartBtn", engine::tr("snake.menu.start"), {0.5f, 0}, {0, 420}, {620, 180},
              call(p, &snake::PlayerMovment::_StartGame), go);
  build::ButtonStyle violet{style::violet, style::violetEdge, Color::white(), 48};
  eui::Button* shop =
      sui::button(menu, "ShopBtn", engine::tr("snake.shop.title"), {0.5f, 0}, {0, 230}, {460, 140},
                  call(p, &snake::PlayerMovment::OpenShop), violet);
  (void)shop;
  sui::iconButton(menu, "BackBtn", "knife_home", {0, 1}, {48, -48}, 132, style::violet,
                  style::violetEdge, call(p, &snake::PlayerMovment::Back));
  eui::Button* sound =
      sui::iconButton(menu, "SoundBtn", "snake_sound_on", {0, 1}, {204, -48}, 132, style::violet,
                      style::violetEdge, call(p, &snake::PlayerMovment::FlipSound));
  // The picture to swap is the child named "Icon" on the button's face, not the button's own
  // image. The result of find is used without a check, so that name has to match what iconButton
  // creates.
  p->soundSwitchImage =
      build::face(sound)->transform().find("Icon")->object().getComponent<eui::Image>();
  p->soundOnPicture = engine::picture("snake_sound_on");
  p->soundOffPicture = engine::picture("snake_sound_off");
  p->_CoinText.push_back(coinPill(menu, "CoinPill", {1, 1}, {-48, -48}));
}

Object* panelView(const std::string& canvasName, const std::string& name, int order, Vec2 size,
                  Object** panelOut) {
  // Builds a hidden panel on a canvas of its own; a higher order lies over a lower one, so game
  // over at 81 covers the revive panel at 80. The return value is the whole view, which is what
  // gets shown or hidden, while panelOut receives the inner node for the contents.
  Object* canvas = build::canvas(canvasName, order);
  Object* view = build::fill(canvas, name);
  build::dim(view);
  Object* panel = build::node(view, "Panel", {0.5f, 0.5f}, {0, 0}, size);
  // The growing effect sits on the inner panel, next to the dim and not above it, so the contents
  // grow with the panel and the darkening stays put.
  panel->addComponent<sui::PopupGrow>();
  sui::panel(panel, "Back", {0.5f, 0.5f}, {0, 0}, size, style::panel);
  // Only the view is switched off; its canvas stays active. Activating the view is therefore
  // enough to show the panel, and the contents added afterwards are hidden along with it.
  view->setActive(false);
  *panelOut = panel;
  return view;
}

void buildRelife(snake::PlayerMovment* p) {
  Object* panel = nullptr;
  Object* view = panelView("RelifeCanvas", "Relife", 80, {900, 1240}, &panel);
  build::label(panel, {.name = "Title",
                       .text = engine::tr("snake.revive.title"),
                       .size = 88,
                       .colour = style::ink,
                       .bold = true,
                       .anchor = {0.5f, 1},
                       .position = {0, -60},
                       .box = {760, 120}});
  build::label(panel, {.name = "ScoreTitle",
                       .text = engine::tr("snake.revive.score"),
                       .size = 40,
                       .colour = kSoft,
                       .bold = true,
                       .anchor = {0.5f, 1},
                       .position = {0, -190},
                       .box = {400, 60}});
  eui::Text* score = build::label(panel, {.name = "Score",
                                          .text = "0",
                                          .size = 110,
                                          .colour = style::ink,
                                          .bold = true,
                                          .anchor = {0.5f, 1},
                                          .position = {0, -250},
                                          .box = {500, 130}});
  score->setTabularDigits(true);
  p->showRelifeScore = score;
  p->showRelifeHighScore = build::label(panel, {.name = "HighScore",
                                                .text = engine::tr("snake.over.best", {{"n", "0"}}),
                                                .size = 40,
                                                .colour = kSoft,
                                                .bold = true,
                                                .anchor = {0.5f, 1},
                                                .position = {0, -390},
                                                .box = {760, 60}});
  // A pale ring of the same place and size lies under the coloured one, so the part of the
  // countdown that has run out stays visible as a track.
  eui::Image* ringBack = build::image(panel, "RingBack", "knife_ring", {0.5f, 0.5f}, {0, -70},
                                      {380, 380}, Color::hex(0xdcd8f2));
  ringBack->setRaycastTarget(false);
  eui::Image* ring =
      build::image(panel, "Ring", "knife_ring", {0.5f, 0.5f}, {0, -70}, {380, 380}, kAccent);
  // The fill starts at the top and runs counterclockwise, so as the amount falls the gap opens
  // clockwise from the top. At 0.75, for example, the quarter from twelve to three o'clock is
  // empty.
  ring->setType(eui::Image::Type::Filled);
  ring->setFillMethod(eui::Image::FillMethod::Radial360);
  ring->setFillOrigin(eui::Image::FromTop);
  ring->setFillClockwise(false);
  ring->setRaycastTarget(false);
  p->adTimerImage = ring;
  // The button shares the ring's centre and, at 250 across, fits inside its 380. It is built after
  // the rings, so it lies on top of them.
  Object* btn = build::node(panel, "RelifeBtn", {0.5f, 0.5f}, {0, -70}, {250, 250});
  auto* img = btn->addComponent<eui::Image>();
  img->setPicture(engine::picture("knife_continue_coin"));
  auto* button = btn->addComponent<eui::Button>();
  button->onClick.add(call(p, &snake::PlayerMovment::SpendCoinOrWatchAdToContinue));
  p->RelifeBtn = button;
  // The order is fixed by the index: 0 for paying with coins, 1 for the video. The button starts
  // with the picture at index 0.
  p->relifeBtnSprite = {engine::picture("knife_continue_coin"),
                        engine::picture("knife_continue_video")};
  p->timeOutText = build::label(panel, {.name = "TimeOut",
                                        .text = "5",
                                        .size = 56,
                                        .colour = kAccentEdge,
                                        .bold = true,
                                        .position = {0, -310},
                                        .box = {200, 80}});
  Object* wallet = build::node(panel, "Wallet", {0.5f, 0}, {0, 150}, {500, 80});
  build::image(wallet, "Coin", "coin", {0.5f, 0.5f}, {-120, 0}, {70, 70})->setRaycastTarget(false);
  eui::Text* coins = build::label(wallet, {.name = "Coins",
                                           .text = "0",
                                           .size = 56,
                                           .colour = style::ink,
                                           .bold = true,
                                           .position = {50, 0},
                                           .box = {240, 80},
                                           .align = engine::text::Anchor::MiddleLeft});
  coins->setTabularDigits(true);
  p->showRelifeCoin = coins;
  // The "200" repeats PlayerMovment::kReviveCoins as text, so a change of the price has to be made
  // in both places.
  p->reviveHint = build::label(panel, {.name = "Price",
                                       .text = engine::tr("snake.revive.coins", {{"n", "200"}}),
                                       .size = 36,
                                       .colour = kSoft,
                                       .bold = true,
                                       .anchor = {0.5f, 0},
                                       .position = {0, 80},
                                       .box = {600, 50}});
  // The whole view is stored and not just the panel, so that showing it brings the dim along.
  p->_Relife = view;
}

void buildGameOver(snake::PlayerMovment* p) {
  Object* panel = nullptr;
  Object* view = panelView("GameOverCanvas", "GameOver", 81, {920, 1340}, &panel);
  build::label(panel, {.name = "Title",
                       .text = engine::tr("snake.over.title"),
                       .size = 88,
                       .colour = style::ink,
                       .bold = true,
                       .anchor = {0.5f, 1},
                       .position = {0, -60},
                       .box = {760, 120}});
  eui::Text* score = build::label(panel, {.name = "Score",
                                          .text = "0",
                                          .size = 170,
                                          .colour = kAccentEdge,
                                          .bold = true,
                                          .anchor = {0.5f, 1},
                                          .position = {0, -190},
                                          .box = {600, 190}});
  score->setTabularDigits(true);
  p->_ScoreTextOnOver = score;
  // The best-score line and the rank line below it use translated strings with a number slot, so
  // new values must be put in through the same keys. RankText in the rank code fills
  // "snake.over.rank" in this way.
  p->_HighScoreTextOver = build::label(panel, {.name = "HighScore",
                                               .text = engine::tr("snake.over.best", {{"n", "0"}}),
                                               .size = 44,
                                               .colour = style::ink,
                                               .bold = true,
                                               .anchor = {0.5f, 1},
                                               .position = {0, -400},
                                               .box = {800, 64}});
  p->RankText = build::label(panel, {.name = "RankText",
                                     .text = engine::tr("snake.over.rank", {{"n", "0"}}),
                                     .size = 44,
                                     .colour = Color::hex(0xb8326f),
                                     .bold = true,
                                     .anchor = {0.5f, 1},
                                     .position = {0, -480},
                                     .box = {800, 64}});
  Object* reward = build::node(panel, "Reward", {0.5f, 1}, {0, -570}, {700, 80});
  build::image(reward, "Coin", "coin", {0.5f, 0.5f}, {-170, 0}, {64, 64})->setRaycastTarget(false);
  eui::Text* got = build::label(reward, {.name = "Text",
                                         .text = engine::tr("snake.over.got", {{"n", "0"}}),
                                         .size = 44,
                                         .colour = style::ink,
                                         .bold = true,
                                         .position = {60, 0},
                                         .box = {380, 70},
                                         .align = engine::text::Anchor::MiddleLeft});
  p->_GetCoin = got;
  build::ButtonStyle green{kAccent, kAccentEdge, Color::white(), 60};
  // Restart runs BackToMap and the house icon runs Back, so the two ways out of this panel go
  // through different player methods.
  sui::button(panel, "Restart", engine::tr("snake.over.restart"), {0.5f, 0}, {0, 420}, {600, 170},
              call(p, &snake::PlayerMovment::BackToMap), green);
  sui::iconButton(panel, "Home", "knife_home", {0.5f, 0}, {0, 250}, 140, style::violet,
                  style::violetEdge, call(p, &snake::PlayerMovment::Back));
  // The two buttons share one line: at 380 wide and centred 205 to either side of the middle they
  // leave 30 between them.
  p->VideoBtn = sui::button(panel, "VideoBtn", engine::tr("snake.over.video"), {0.5f, 0},
                            {-205, 80}, {380, 120}, call(p, &snake::PlayerMovment::OnVideoBtnClick),
                            {style::gold, style::goldRim, style::ink, 40});
  p->CommentBtn =
      sui::button(panel, "CommentBtn", engine::tr("snake.over.rate"), {0.5f, 0}, {205, 80},
                  {380, 120}, call(p, &snake::PlayerMovment::OnCommentBtnClick),
                  {style::violet, style::violetEdge, Color::white(), 40});
  p->_GameOver = view;
}

void buildShop(snake::PlayerMovment* p, const snake::SnakeTables& tables) {
  // The shop and its purchase question share this canvas. Its order of 85 puts both over the
  // revive and game-over panels.
  Object* canvas = build::canvas("ShopCanvas", 85);
  Object* view = build::fill(canvas, "Shop");
  build::dim(view);
  Object* panel = build::node(view, "Panel", {0.5f, 0.5f}, {0, 0}, {980, 1640});
  panel->addComponent<sui::PopupGrow>();
  sui::panel(panel, "Back", {0.5f, 0.5f}, {0, 0}, {980, 1640}, style::panel);
  build::label(panel, {.name = "Title",
                       .text = engine::tr("snake.shop.title"),
                       .size = 80,
                       .colour = style::ink,
                       .bold = true,
                       .anchor = {0.5f, 1},
                       .position = {0, -50},
                       .box = {700, 110}});
  Object* wallet = build::node(panel, "Wallet", {0.5f, 1}, {0, -170}, {500, 70});
  build::image(wallet, "Coin", "coin", {0.5f, 0.5f}, {-150, 0}, {60, 60})->setRaycastTarget(false);
  eui::Text* coins = build::label(wallet, {.name = "Text",
                                           .text = engine::tr("snake.hud.coins", {{"n", "0"}}),
                                           .size = 44,
                                           .colour = style::ink,
                                           .bold = true,
                                           .position = {40, 0},
                                           .box = {320, 70},
                                           .align = engine::text::Anchor::MiddleLeft});
  // The third wallet label: buildUi runs the HUD, the start menu and then the shop, so the indices
  // in _CoinText are 0, 1 and 2 in that order. The revive panel's amount is kept apart in
  // showRelifeCoin.
  p->_CoinText.push_back(coins);

  engine::Ref<snake::PlayerMovment> ref = p;
  // One pass per skin adds exactly one entry to the button, price, name and texture lists, so the
  // same index means the same skin in all of them. An entry skipped in one list would shift the
  // later skins against the others.
  for (size_t i = 0; i < tables.skins.size(); ++i) {
    const snake::SkinData& skin = tables.skins[i];
    // Two cells per row: skin 5 gets column 1 and row 2, which places it at x 220 and y -1030.
    // Cells are 440 apart and 400 wide, so 40 stays free between the columns.
    const int col = int(i % 2), row = int(i / 2);
    Object* cell = &sui::panel(panel, "Skin" + std::to_string(i), {0.5f, 1},
                               {-220.0f + 440.0f * float(col), -270.0f - 380.0f * float(row)},
                               {400, 350}, Color::hex(0xefedfa))
                        ->object();
    // Head, body and tail side by side, as the snake runs up the screen turned on its side.
    for (int k = 0; k < 3; ++k) {
      // Ball 0 is the head on the left, ball 1 the body and ball 2 the tail.
      const std::string& pic = k == 0 ? skin.head : (k == 1 ? skin.body : skin.tail);
      eui::Image* img = build::image(cell, "Ball" + std::to_string(k), pic, {0.5f, 1},
                                     {-90.0f + 90.0f * float(k), -40}, {96, 96});
      img->setRaycastTarget(false);
    }
    build::label(cell, {.name = "Name",
                        .text = engine::tr(skin.name),
                        .size = 38,
                        .colour = style::ink,
                        .bold = true,
                        .anchor = {0.5f, 1},
                        .position = {0, -150},
                        .box = {360, 56}});
    // The handlers capture this copy by value, so each button keeps its own skin number after the
    // loop has moved on.
    const int index = int(i);
    build::ButtonStyle buy{style::gold, style::goldRim, style::ink, 40};
    // Buy and Select take up the same spot in the cell, so the player has to show just one of them
    // for a skin. Both are stored under the skin's index for that purpose. Buy opens the
    // confirmation first, while Select acts at once.
    eui::Button* buyBtn = sui::button(
        cell, "Buy", engine::tr("snake.shop.price", {{"n", std::to_string(skin.price)}}), {0.5f, 0},
        {0, 28}, {320, 120},
        [ref, index] {
          if (auto* m = ref.get()) m->AskToBuy(index);
        },
        buy);
    build::ButtonStyle select{kAccent, kAccentEdge, Color::white(), 40};
    eui::Button* selectBtn = sui::button(
        cell, "Select", engine::tr("snake.shop.select"), {0.5f, 0}, {0, 28}, {320, 120},
        [ref, index] {
          if (auto* m = ref.get()) m->_SelectedPicture(index);
        },
        select);
    p->_BuyBtm.push_back(buyBtn);
    p->_SelectedBtm.push_back(selectBtn);
    p->_PriceOnShop.push_back(skin.price);
    // This is the string key, not the translated name; the cell's label above passes the same key
    // through engine::tr, and so must other code that shows it.
    p->skinNames.push_back(skin.name);
    p->_HeadTexture.push_back(engine::picture(skin.head));
    p->_BodyTexture.push_back(engine::picture(skin.body));
    p->_TailTexture.push_back(engine::picture(skin.tail));
  }
  build::ButtonStyle video{style::gold, style::goldRim, style::ink, 40};
  eui::Button* videoBtn =
      sui::button(panel, "ShopVideoBtn", engine::tr("snake.over.video"), {0.5f, 0}, {-210, 60},
                  {400, 120}, call(p, &snake::PlayerMovment::OnVideoBtnClick), video);
  // The player keeps the object here and not the button, unlike VideoBtn on the game-over panel.
  // Both buttons run the same OnVideoBtnClick.
  p->ShopVideoBtn = &videoBtn->object();
  build::ButtonStyle close{Color::hex(0xdcd8f2), Color::hex(0xb9b4d6), style::ink, 44};
  sui::button(panel, "Close", engine::tr("snake.shop.close"), {0.5f, 0}, {210, 60}, {400, 120},
              call(p, &snake::PlayerMovment::ExitShop), close);

  // The purchase confirmation.
  Object* buyView = build::fill(canvas, "BuyPanel");
  build::dim(buyView);
  Object* ask = build::node(buyView, "Panel", {0.5f, 0.5f}, {0, 0}, {820, 900});
  ask->addComponent<sui::PopupGrow>();
  sui::panel(ask, "Back", {0.5f, 0.5f}, {0, 0}, {820, 900}, style::panel);
  build::label(ask, {.name = "Title",
                     .text = engine::tr("snake.buy.title"),
                     .size = 64,
                     .colour = style::ink,
                     .bold = true,
                     .anchor = {0.5f, 1},
                     .position = {0, -70},
                     .box = {700, 100}});
  // The skin on offer: its head, body and tail on a light card, its name and its price.
  Object* card =
      &sui::panel(ask, "Skin", {0.5f, 1}, {0, -190}, {560, 220}, Color::hex(0xefedfa))->object();
  eui::Image* balls[3];
  // The three pictures are placeholders at x -150, 0 and 150. The one panel serves every skin, so
  // the player keeps references to them and fills in the skin on offer.
  for (int k = 0; k < 3; ++k) {
    balls[k] = build::image(card, "Ball" + std::to_string(k), "snake_body_0", {0.5f, 0.5f},
                            {-150.0f + 150.0f * float(k), 0}, {140, 140});
    balls[k]->setRaycastTarget(false);
  }
  p->buyHeadImage = balls[0];
  p->buyBodyImage = balls[1];
  p->buyTailImage = balls[2];
  p->buyNameText = build::label(ask, {.name = "Name",
                                      .size = 48,
                                      .colour = style::ink,
                                      .bold = true,
                                      .anchor = {0.5f, 1},
                                      .position = {0, -440},
                                      .box = {700, 70}});
  Object* price = build::node(ask, "Price", {0.5f, 1}, {0, -540}, {500, 90});
  build::image(price, "Coin", "coin", {0.5f, 0.5f}, {-150, 0}, {80, 80})->setRaycastTarget(false);
  eui::Text* cost = build::label(price, {.name = "Text",
                                         .text = engine::tr("snake.shop.price", {{"n", "0"}}),
                                         .size = 56,
                                         .colour = style::ink,
                                         .bold = true,
                                         .position = {60, 0},
                                         .box = {300, 90},
                                         .align = engine::text::Anchor::MiddleLeft});
  cost->setTabularDigits(true);
  p->buyPriceText = cost;
  // _BuyId is read when the button is clicked, not when it is built, so the answer applies to the
  // skin asked about last.
  sui::button(ask, "Yes", engine::tr("snake.buy.yes"), {0.5f, 0}, {-190, 60}, {320, 130},
              [ref] {
                if (auto* m = ref.get()) m->_BuyThis(m->_BuyId);
              },
              {style::gold, style::goldRim, style::ink, 48});
  sui::button(ask, "No", engine::tr("snake.buy.no"), {0.5f, 0}, {190, 60}, {320, 130},
              call(p, &snake::PlayerMovment::CloseBuyPanel), close);
  // Both views start hidden. They are switched separately, so the shop can stay open behind the
  // question.
  buyView->setActive(false);
  p->_BuyPanel = buyView;
  view->setActive(false);
  p->Shop = view;
}

void buildUi(snake::PlayerMovment* p, const snake::SnakeTables& tables) {
  Object* canvas = sui::canvas();
  // The HUD is built before the menu on the same canvas, so the menu's shade and buttons lie over
  // it. The menu is left active here, while the revive, game-over and shop views are switched off
  // as they are built.
  Object* gameplay = build::fill(canvas, "Gameplay");
  buildHud(gameplay, p);
  Object* menu = build::fill(canvas, "MainMenu");
  buildStartMenu(menu, p);
  p->_StartMainMenu = menu;
  buildRelife(p);
  buildGameOver(p);
  buildShop(p, tables);
}

// --- the scene -----------------------------------------------------------------------------------

void buildSoundPlayer() {
  Object* a = engine::world().createObject("AudioController");
  auto* src = a->addComponent<engine::AudioSource>();
  src->setPlayOnAwake(false);
  auto* audio = a->addComponent<kit::AudioController>();
  audio->bgm4 = clip("bgm4");
  // The position is the sound's number: 0 is the pop, 1 the break and 2 the purchase. A new sound
  // belongs at the end, or the numbers in use would point to other sounds.
  audio->_Sound = {clip("pop"), clip("break"), clip("buy")};
  audio->timeSfx = engine::audio::clip("knife/tick");
  audio->btnSfx = engine::audio::clip("knife/button");
}

void buildSnake() {
  const snake::SnakeTables& tables = snake::tables();
  // The camera comes first because the player further down needs it. It has no ball to follow yet;
  // that link is made once the head exists.
  Object* cam = buildCamera();
  buildSoundPlayer();
  buildCourse(tables);

  Object* manager = engine::world().createObject("PlayerManager");
  auto* p = manager->addComponent<snake::PlayerMovment>();
  p->beginsize = tables.beginsize;
  p->speed = tables.speed;
  p->rank = tables.rank;
  p->bodayprefab = ballTemplate();
  p->_Camera = cam;
  p->_Effect = burstTemplate(Color::hex(0xffffff), 8, 3);
  // The head comes from the same template as the later balls, so its size, tag and collider match
  // theirs. It is placed in BodyPart first because head() returns index 0, and null while the list
  // is empty.
  Object* head = engine::world().instantiate(p->bodayprefab, &manager->transform());
  head->transform().setLocalPosition({0, 0, 0});
  p->BodyPart.push_back(head);
  // Added after the template has built the ball, so the skin picture remains the first child. The
  // head's scale of 0.5 halves the offset: 1.15 becomes 0.575 units to the right and 2.4 becomes
  // 1.2 units up. The template has no such text, so balls added later carry none.
  engine::TextMesh* count = flatText(head, "BallCount", {1.15f, 2.4f, 0.25f}, kFaceUp, 0.7f, 25);
  p->_Text = &count->object();
  // Closes the loop between the two: the player already holds the camera, and the camera now gets
  // the head.
  cam->getComponent<snake::CameraMove>()->_Ball = head;
  manager->addComponent<snake::SnakeAutoplayer>();
  manager->addComponent<snake::CallTexture>();

  // The interface is built last because its functions store labels, images and buttons in the
  // player and bind clicks to it, so the player must exist by then.
  buildUi(p, tables);
}

}  // namespace

void registerSnakeScenes() {
  // Registering only stores the builder under the name; the name is also what the build index is
  // looked up by, so both uses of "Snake" must stay the same.
  engine::registerScene({"Snake", kit::buildIndexOf("Snake"), buildSnake});
}

}  // namespace playbox
