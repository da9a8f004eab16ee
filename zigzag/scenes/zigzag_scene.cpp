// Scene "VodUdid": the lit lane under a soft sky, the ball and the camera behind and above it,
// the recycle area, the pools' templates (piece, fading ground, coin, obstacle, coin burst),
// and the screens: start menu, playing screen, revive offer, game over with the daily reward,
// and the rewarded-coins panel.
//
// Sizes (world units): pieces are 3 x 0.6 x 3 squares laid every 5 along z at y = -5, so the
// ball's half bounces take |-5| / speed seconds; the centre point is a disc 0.8 across on top;
// coins and obstacles stand on the side points 1.1 either side of the centre; the ball is 1
// across and rests 0.5 above the top of a piece.
//
// Sections: meshes and materials - templates - lane, ball and camera - screens - the scene.
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/anim/particles.h"
#include "engine/audio/audio.h"
#include "engine/physics3d/physics3d.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/picture.h"
#include "engine/strings/strings.h"
#include "shell/service.h"
#include "shell/ui_kit.h"
#include "zigzag/ads.h"
#include "zigzag/autoplayer.h"
#include "zigzag/player.h"
#include "zigzag/scenes/zigzag_parts.h"
#include "zigzag/scenes/zigzag_scenes.h"
#include "zigzag/services.h"
#include "zigzag/ui_manager.h"
#include "zigzag/y_game_manager.h"

namespace playbox::zigzag_scenes {

namespace {

// Builds the playable scene entirely in code. registerGame hands buildGame to the engine, and
// buildGame makes the services, the lane, the ball with its camera and light, the screens and last
// the autoplayer. One shared LaneAssets carries the meshes and materials, and the templates'
// builders hold on to it so that pieces can be made after the scene function has returned.
// Controllers and the UI manager receive their objects through public fields that are filled in
// here, so each builder has to make an object before it can wire it. Button callbacks find the UI
// manager at click time.
constexpr float kGroundY = -5;
// Used for both the slab's mesh and its collider, so what is seen and what is hit stay the same
// size.
constexpr Vec3 kPieceSize{3, 0.6f, 3};
// Half of kPieceSize.y (0.6 / 2), so the two must change together. In the world the top lies at -5
// + 0.3 = -4.7.
constexpr float kTop = 0.3f;          // top of a piece above its middle
// A 0.6 wide obstacle here spans 0.8 to 1.4, which clears the centre disc's edge at 0.4 and stays
// inside the slab's edge at 1.5.
constexpr float kSidePointX = 1.1f;   // where coins and obstacles stand
// This is 0.45 above the slab's top, half the obstacle's height of 0.9, so an obstacle placed here
// stands exactly on the surface.
constexpr float kSidePointY = 0.75f;  // their middles above the piece's middle
// -5 + 0.3 + 0.5 = -4.2, where 0.5 is the ball's radius. Changing the ball's collider radius means
// changing this too.
constexpr float kBallRestY = kGroundY + kTop + 0.5f;
// Fog by view depth: the next few pieces are clear, the last ones melt into the sky.
constexpr float kFogStart = 20;
// Well short of the camera's far plane at 120, so the far plane does not cut off a piece that is
// still clearly visible.
constexpr float kFogEnd = 50;

// --- meshes and materials -------------------------------------------------------------------

engine::MeshRef transformed(const engine::MeshRef& source, Vec3 scale, bool standUp) {
  // Works on a clone, so the source mesh keeps its own shape.
  engine::MeshRef m = source->clone();
  std::vector<Vec3> v = m->vertices(), n = m->normals();
  for (Vec3& p : v) {
    // The scale applies before the turn and so uses the source's axes. For the coin, {0.7, 0.05,
    // 0.7} thins the cylinder along y, and the turn then moves that thin axis to z.
    p = Vec3::scale(p, scale);
    if (standUp) p = {p.x, -p.z, p.y};  // a quarter turn about x: the flat side faces -z
  }
  // Normals are turned but not rescaled. That holds for the cylinders passed in, whose normals run
  // along y or straight outwards and whose x and z scales are equal. An uneven x and z scale, or a
  // sloped surface, would need corrected normals.
  for (Vec3& p : n)
    if (standUp) p = {p.x, -p.z, p.y};
  m->setVertices(v);
  m->setNormals(n);
  // The clone's bounds still describe the unscaled shape until they are recomputed from the new
  // vertices.
  m->recalculateBounds();
  return m;
}

// Meshes and materials that the template builders share. Two members, spike and pieceMaterial,
// start empty and are filled by buildLane, which must happen before a builder that uses them runs.
struct LaneAssets {
  engine::MeshRef piece = boxMesh(kPieceSize);
  engine::MeshRef disc = transformed(engine::Mesh::makeCylinder(40), {0.8f, 0.02f, 0.8f}, false);
  // The ball shadow scales this disc again: 0.95 across for the wide one and 0.95 x 0.62, about
  // 0.59, for the small one.
  engine::MeshRef shadowDisc =
      transformed(engine::Mesh::makeCylinder(40), {0.95f, 0.002f, 0.95f}, false);
  engine::MeshRef coin = transformed(engine::Mesh::makeCylinder(32), {0.7f, 0.05f, 0.7f}, true);
  engine::MeshRef spike;
  engine::MeshRef spikeBase = boxMesh({0.6f, 0.16f, 0.6f});
  // Waits for buildLane because its colour comes from the lane data. The same material also goes
  // to the game manager as pathSharedMaterial.
  engine::MaterialRef pieceMaterial;
  engine::MaterialRef coinMaterial = engine::Material::make(style::gold, "Coin");
  engine::MaterialRef spikeMaterial = engine::Material::make(Color::hex(0xff5a36), "Spike");
  engine::MaterialRef spikeBaseMaterial = engine::Material::make(Color::hex(0xc23a1c), "SpikeBase");
};

// Builds four separate triangles, 12 vertices in all, with no vertex shared between faces, so each
// face keeps one flat normal. There is no bottom face: the open underside at y = -0.29 rests on
// the top of the obstacle's base box.
engine::MeshRef spikeMesh() {
  // A four-sided spike standing on its base, 0.74 tall.
  auto mesh = std::make_shared<engine::Mesh>("Spike");
  std::vector<Vec3> v, n;
  std::vector<uint32_t> t;
  // The tip is at 0.45 and the obstacle's base box reaches down to -0.45, so the whole obstacle is
  // centred on its origin.
  Vec3 apex{0, 0.45f, 0};
  Vec3 base[4] = {{-0.28f, -0.29f, -0.28f},
                  {0.28f, -0.29f, -0.28f},
                  {0.28f, -0.29f, 0.28f},
                  {-0.28f, -0.29f, 0.28f}};
  // The modulo closes the ring: for i = 3 the face joins base[3] back to base[0].
  for (int i = 0; i < 4; ++i) {
    Vec3 a = apex, b = base[i], c = base[(i + 1) % 4];
    Vec3 normal = Vec3::cross(b - a, c - a);
    // The origin lies inside the spike, so an outward normal must point the same way as the face's
    // middle. For i = 0 the first normal is about (0, -0.16, 0.41) and the middle is (0, -0.04,
    // -0.19). Their dot product is about -0.07, so b and c swap and the face turns outwards.
    if (Vec3::dot(normal, (a + b + c) / 3) < 0) std::swap(b, c);
    // Computed again because swapping b and c flips the sign of the cross product.
    normal = Vec3::cross(b - a, c - a).normalized();
    for (Vec3 p : {a, b, c}) {
      // The index is taken before the vertex is pushed, so it names the vertex about to be added.
      t.push_back(uint32_t(v.size()));
      v.push_back(p);
      n.push_back(normal);
    }
  }
  mesh->setVertices(v);
  mesh->setNormals(n);
  // One default UV per vertex keeps the vertex arrays the same length. The spike's materials are
  // plain colours, so the values are not needed for a picture.
  mesh->setUv(std::vector<Vec2>(v.size()));
  mesh->setTriangles(t);
  mesh->recalculateBounds();
  return mesh;
}

// Gives an object the filter and renderer pair that a drawn mesh needs. Mesh and materials are
// passed as shared references, so changing a material that several objects were given changes all
// of them.
Object* meshObject(const std::string& name, const engine::MeshRef& mesh,
                   std::vector<engine::MaterialRef> materials,
                   engine::Transform* parent = nullptr) {
  Object* o = engine::world().createObject(name, parent);
  o->addComponent<engine::MeshFilter>()->setSharedMesh(mesh);
  o->addComponent<engine::MeshRenderer>()->setSharedMaterials(std::move(materials));
  return o;
}

// --- templates ------------------------------------------------------------------------------

engine::Template pieceTemplate(std::shared_ptr<LaneAssets> a) {
  // The builder holds its own copy of the shared pointer and reads the materials only when it
  // runs. The template may therefore be made early, but must not be built from before
  // pieceMaterial is set.
  return {"Ground", [a] {
            Object* g = meshObject("Ground", a->piece, {a->pieceMaterial});
            g->addComponent<engine::BoxCollider>()->setSize(kPieceSize);
            Object* centre = meshObject("CenterPoint", a->disc,
                                        {engine::Material::make(Color::white(), "CenterPoint")},
                                        &g->transform());
            centre->setTag("CenterPoint");
            // The extra 0.02 keeps the disc from lying in the same plane as the slab's top, where
            // the two surfaces would flicker.
            centre->transform().setLocalPosition({0, kTop + 0.02f, 0});
            // Taller than the disc, reaching from 0.04 below the slab's top to 0.08 above it. It
            // is a square box, so its corners reach about 0.57 from the middle while the drawn
            // disc ends at 0.4.
            centre->addComponent<engine::BoxCollider>()->setSize({0.8f, 0.12f, 0.8f});
            // The side points are bare markers with no mesh or collider. As children of the slab
            // they move with it, so a coin or obstacle can be placed from their position.
            Object* left = engine::world().createObject("LeftPoint", &g->transform());
            left->transform().setLocalPosition({-kSidePointX, kSidePointY, 0});
            Object* right = engine::world().createObject("RightPoint", &g->transform());
            right->transform().setLocalPosition({kSidePointX, kSidePointY, 0});
            // Added after the children exist, since its three references point at them.
            auto* p = g->addComponent<zigzag::PathController>();
            p->centerPoint = centre;
            p->leftPoint = left;
            p->rightPoint = right;
            return g;
          }};
}

// Shares the slab's mesh but gets its own material on each build, so changing its colour or alpha
// leaves the real pieces alone. It is given no collider, so it cannot be hit or landed on.
engine::Template fadingTemplate(std::shared_ptr<LaneAssets> a) {
  return {"FadingGround", [a] {
            Object* f = meshObject("FadingGround", a->piece,
                                   {engine::Material::make(Color::white(), "FadingGround")});
            f->addComponent<zigzag::FadingGroundController>();
            return f;
          }};
}

engine::Template coinTemplate(std::shared_ptr<LaneAssets> a) {
  return {"Coin", [a] {
            Object* c = meshObject("Coin", a->coin, {a->coinMaterial});
            c->setTag("Coin");
            auto* s = c->addComponent<engine::SphereCollider>();
            // Slightly larger than the drawn coin (radius 0.35), and a sphere although the coin is
            // thin, so a pass just in front of or behind the face still counts as contact.
            s->setRadius(0.4f);
            // A trigger reports the overlap without pushing the ball.
            s->setIsTrigger(true);
            c->addComponent<zigzag::CoinController>();
            return c;
          }};
}

// The root has no mesh. It carries the tag, the collider and the controller together, while the
// spike and base are children that only draw.
engine::Template obstacleTemplate(std::shared_ptr<LaneAssets> a) {
  return {"Obstacle", [a] {
            Object* o = engine::world().createObject("Obstacle");
            o->setTag("Finish");
            meshObject("Spike", a->spike, {a->spikeMaterial}, &o->transform());
            Object* base =
                meshObject("Base", a->spikeBase, {a->spikeBaseMaterial}, &o->transform());
            // The base is 0.16 tall, so at -0.37 it spans -0.45 to -0.29 and meets the spike's
            // lower edge without a gap.
            base->transform().setLocalPosition({0, -0.37f, 0});
            auto* box = o->addComponent<engine::BoxCollider>();
            // Covers the full height from -0.45 to 0.45. Being a box, it is wider than the drawn
            // spike near the tip.
            box->setSize({0.6f, 0.9f, 0.6f});
            box->setIsTrigger(true);
            o->addComponent<zigzag::ObstacleController>();
            return o;
          }};
}

engine::Template burstTemplate(const std::string& name, int count, engine::ColorRange colours,
                               float speed, float life) {
  // Captures by value because the builder can run after this call has returned and its arguments
  // are gone.
  return {name, [=] {
            Object* o = engine::world().createObject(name);
            // The speed and life arguments are upper limits: speed 4 gives sparks between 2 and 4,
            // and life 0.6 gives 0.36 to 0.6 seconds. With playOnAwake off the burst stays still
            // until something plays it.
            engine::makeBurst(o, {.count = count,
                                  .shape = engine::ParticleShape::Sphere,
                                  .radius = 0.25f,
                                  .speed = {speed * 0.5f, speed},
                                  .life = {life * 0.6f, life},
                                  .size = {0.18f, 0.34f},
                                  .colour = colours,
                                  .picture = "zigzag_spark",
                                  .gravity = 0.35f,
                                  .order = 20,
                                  .playOnAwake = false});
            return o;
          }};
}

// --- lane, ball and camera ------------------------------------------------------------------

zigzag::YGameManager* buildLane(const std::shared_ptr<LaneAssets>& a) {
  const LaneData& lane = laneData();
  // The lane data must hold at least one ground colour, since front() on an empty list is
  // undefined behaviour. This line and the next fill the empty asset slots before the first piece
  // is instantiated below.
  a->pieceMaterial = engine::Material::make(lane.groundColors.front(), "Ground");
  a->spike = spikeMesh();

  Object* game = engine::world().createObject("GameManager");
  auto* g = game->addComponent<zigzag::YGameManager>();
  g->groundColors = lane.groundColors;
  g->pathTemplate = pieceTemplate(a);
  g->fadingGroundTemplate = fadingTemplate(a);
  g->coinTemplate = coinTemplate(a);
  g->obstacleTemplate = obstacleTemplate(a);
  g->coinExplodeTemplate =
      burstTemplate("CoinExplode", 14, {Color::hex(0xffe08a), Color::hex(0xffb300)}, 4, 0.6f);
  // The very material the slabs are built with, so recolouring it through the manager recolours
  // every slab that uses it.
  g->pathSharedMaterial = a->pieceMaterial;
  // Needs pathTemplate to be assigned already. The piece sits at x = 0 and z = 0, directly under
  // the ball's starting place.
  Object* first =
      engine::world().instantiate(g->pathTemplate, {0, kGroundY, 0}, engine::Quat::identity());
  first->setName("FirstGround");
  g->firstGround = first;
  return g;
}

// Makes the ball first, because the shadow, the camera and the recycle area all take a reference
// to it.
void buildBallAndCamera(const std::shared_ptr<LaneAssets>& a) {
  Object* ball = engine::world().createObject("Player");
  ball->setTag("Player");
  ball->transform().setPosition({0, kBallRestY, 0});
  auto* filter = ball->addComponent<engine::MeshFilter>();
  filter->setSharedMesh(engine::Mesh::primitive(engine::Mesh::Primitive::Sphere));
  auto* renderer = ball->addComponent<engine::MeshRenderer>();
  renderer->setSharedMaterial(engine::Material::make(Color::hex(0xff5470)));
  auto* body = ball->addComponent<engine::Rigidbody>();
  // Kinematic, so gravity and collisions do not move the ball; its motion has to come from code.
  body->setIsKinematic(true);
  auto* sphere = ball->addComponent<engine::SphereCollider>();
  sphere->setRadius(0.5f);
  // Contacts with slabs, coins and obstacles are reported as overlaps and do not push the ball.
  sphere->setIsTrigger(true);
  auto* player = ball->addComponent<zigzag::YPlayerController>();
  player->limitTop = laneData().limitTop;
  player->meshFilter = filter;
  player->meshRenderer = renderer;
  player->body = body;
  player->sphere = sphere;
  player->explosionTemplate =
      burstTemplate("BallExplode", 40, {Color::hex(0xff5a36), Color::hex(0xffd23f)}, 7, 0.9f);

  // A soft shadow under the ball (a faint wide disc under a darker small one) shows where it
  // will land.
  Object* shadow = engine::world().createObject("BallShadow");
  // A separate root object, not a child of the ball, so the bounce does not carry the shadow up
  // with it.
  auto* shade = shadow->addComponent<zigzag::BallShadow>();
  shade->ball = player;
  // An offset from a piece's middle, not a world height; the surface itself is at kGroundY + kTop.
  shade->pieceTop = kTop;
  const struct {
    float size, alpha, lift;
  } kShadowDiscs[] = {{1.0f, 0.2f, 0}, {0.62f, 0.3f, 0.006f}};
  // Where the discs overlap, their alphas 0.2 and 0.3 combine to 1 - 0.8 x 0.7 = 0.44, giving a
  // dark middle with a faint rim. The small disc's lift of 0.006 keeps the two from sharing a
  // plane.
  for (const auto& d : kShadowDiscs) {
    auto disc = engine::Material::make(Color::hex(0x2a2260).withAlpha(d.alpha), "BallShadow");
    // Unlit, so the sun and ambient light do not change the shadow's tint.
    disc->setUnlit(true);
    Object* o = meshObject("Disc", a->shadowDisc, {disc}, &shadow->transform());
    o->transform().setLocalPosition({0, d.lift, 0});
    o->transform().setLocalScale({d.size, 1, d.size});
    shade->discs.push_back(o->getComponent<engine::MeshRenderer>());
    // discs and discAlphas are parallel lists: entry i of one belongs to entry i of the other, so
    // both must be filled in the same order.
    shade->discAlphas.push_back(d.alpha);
  }

  // The host bridge is found on the object with this name, so renaming it would break that link.
  Object* cam = engine::world().createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->transform().setPosition({0, 4.2f, -10});
  // From 8.4 above and 10 behind the ball, this downward pitch aims the middle of the view at the
  // lane's surface about 13.7 ahead of the camera, near z = 3.7. The ball therefore sits a little
  // below the centre and the coming pieces fill the space above.
  cam->transform().setEulerAngles({33, 0, 0});
  auto* c = cam->addComponent<engine::Camera>();
  c->setFieldOfView(55);
  c->setClipPlanes(0.3f, 120);
  c->setBackgroundColor(laneData().background);
  cam->addComponent<engine::AudioListener>();
  cam->addComponent<shell::Service>();
  auto* follow = cam->addComponent<zigzag::CameraController>();
  follow->ball = ball;
  // The link goes both ways: the camera controller knows the ball, and the player can reach the
  // camera controller.
  player->camControl = follow;

  // A light from above and behind the camera, and a soft ambient.
  Object* sun = engine::world().createObject("Sun");
  sun->transform().setEulerAngles({58, 24, 0});
  auto* light = sun->addComponent<engine::Light>();
  light->setIntensity(0.55f);
  light->setColor(Color::hex(0xfff6ea));
  // Ambient light is a global render setting, not part of the Sun object, so removing the sun
  // would not undo it.
  engine::renderSettings().ambientLight = {0.5f, 0.5f, 0.58f, 1};
  // The far end of the lane fades into the sky instead of stopping at an edge.
  auto* fog = sun->addComponent<zigzag::LaneFog>();
  // Must equal the camera's background, or distant pieces would fade to a colour that stands out
  // against the sky. Both read the same lane value.
  fog->color = laneData().background;
  fog->start = kFogStart;
  fog->end = kFogEnd;

  Object* recycle = engine::world().createObject("RecycleArea");
  recycle->setTag("Respawn");
  // With a depth of 4 the box spans z = -16 to -12, behind the camera at -10, so a piece reaches
  // it only after leaving the view. These figures hold for the ball at z = 0.
  recycle->transform().setPosition({0, kGroundY, -14});
  // Slabs, coins and obstacles are built without a body, so this one supplies the rigidbody for
  // trigger contacts with them.
  recycle->addComponent<engine::Rigidbody>()->setIsKinematic(true);
  auto* box = recycle->addComponent<engine::BoxCollider>();
  box->setSize({80, 20, 4});
  box->setIsTrigger(true);
  recycle->addComponent<zigzag::RecycleFollower>()->target = ball;
  (void)a;
}

// --- screens --------------------------------------------------------------------------------

zigzag::UIManager* ui() {
  // Looked up on each call, so no callback keeps a pointer to a particular manager.
  return zigzag::UIManager::Instance();
}

engine::ClipRef slide(const std::string& name, Object& group, float from, float to) {
  auto clip = std::make_shared<engine::AnimationClip>(name);
  // The height is read once, when the clip is made, and written back on every frame. The group
  // must already be in place, and a later change to its y is lost as soon as the clip plays.
  float y = eui::rectOf(group)->anchoredPosition().y;
  // The empty path targets the object that carries the Animation. The curve runs from `from` at 0
  // seconds to `to` at 0.3 seconds.
  clip->addFloat(
      "",
      [y](Object& o, float x) {
        eui::rectOf(o)->setAnchoredPosition({x, y});
      },
      engine::Curve::easeInOut(0, from, 0.3f, to));
  return clip;
}

void buildStartMenu(Object* canvas, zigzag::UIManager& u) {
  Object* title = build::node(canvas, "GameName", {0.5f, 1}, {0, -430}, {1000, 360});
  build::label(title, {.name = "Title",
                       .text = engine::tr("zigzag.menu.title"),
                       .size = 150,
                       .colour = kScoreInk,
                       .bold = true,
                       .position = {0, 40},
                       .box = {1000, 200}})
      ->setEffects({.shadowColor = Color(1, 1, 1, 0.7f), .shadowOffset = {0, 6}});
  build::label(title, {.name = "Hint",
                       .text = engine::tr("zigzag.menu.hint"),
                       .size = 44,
                       .colour = kScoreInk.withAlpha(0.85f),
                       .bold = true,
                       .position = {0, -110},
                       .box = {1000, 70}});
  u.gameName = title;

  // Below the ball, which waits on the first piece.
  Object* play = build::node(canvas, "PlayBtn", {0.5f, 0.5f}, {0, -500}, {260, 260});
  iconButton(play, "Button", "zigzag_play", {0.5f, 0.5f}, {0, 0}, 260, style::green,
             style::greenEdge, [] { ui()->PlayBtn(); });
  // The manager gets the wrapper node, so switching it off hides the button inside as well.
  u.playBtn = play;

  Object* back = build::node(canvas, "BackBtn", {0, 1}, {110, -110}, {130, 130});
  iconButton(back, "Button", "zigzag_home", {0.5f, 0.5f}, {0, 0}, 130, kAccent, kAccentEdge,
             [] { ui()->BackMainBtn(); });
  u.backBtn = back;

  // The services group (characters, settings) and the settings group that slides in for it.
  Object* group = build::fill(canvas, "StartMenuButtons");
  u.startMenuGroup = group;
  Object* services = build::node(group, "ServicesGroup", {0.5f, 0}, {0, 100}, {700, 180});
  iconButton(services, "CharacterBtn", "zigzag_ball_icon", {0.5f, 0.5f}, {-120, 0}, 170,
             style::gold, style::goldRim, [] { ui()->CharacterBtn(); });
  iconButton(services, "SettingBtn", "zigzag_gear", {0.5f, 0.5f}, {120, 0}, 170, kAccent,
             kAccentEdge, [] { ui()->SettingBtn(); });
  auto* servicesAnim = services->addComponent<engine::Animation>();
  // The clip names come from the manager's own fields, so the names it plays and the names
  // registered here cannot drift apart.
  servicesAnim->addClip(slide(u.servicesBtns_Show, *services, -1300, 0));
  servicesAnim->addClip(slide(u.servicesBtns_Hide, *services, 0, -1300));
  u.servicesAnim = servicesAnim;

  // Starts off screen at the place its show clip begins. The group is 700 wide, so its near edge
  // is at 1300 - 350 = 950, past the 540 half width of the 1080 layout. Its height matches the
  // services group, whose place it takes.
  Object* settings = build::node(group, "SettingGroup", {0.5f, 0}, {1300, 100}, {700, 180});
  // Created without an icon because two pictures, on and off, are laid on its face. The manager
  // holds both and can show the one that fits.
  eui::Button* sound =
      iconButton(settings, "SoundBtn", "", {0.5f, 0.5f}, {-120, 0}, 170, Color::hex(0xffb020),
                 Color::hex(0xd08400), [] { ui()->ToggleSound(); });
  Object* soundFace = build::face(sound);
  u.soundOnIcon =
      &build::image(soundFace, "On", "zigzag_sound_on", {0.5f, 0.5f}, {0, 0}, {96, 96})->object();
  u.soundOffIcon =
      &build::image(soundFace, "Off", "zigzag_sound_off", {0.5f, 0.5f}, {0, 0}, {96, 96})->object();
  iconButton(settings, "CloseBtn", "zigzag_back", {0.5f, 0.5f}, {120, 0}, 170, kAccent, kAccentEdge,
             [] { ui()->BackBtn(); });
  auto* settingAnim = settings->addComponent<engine::Animation>();
  settingAnim->addClip(slide(u.settingBtns_Show, *settings, 1300, 0));
  settingAnim->addClip(slide(u.settingBtns_Hide, *settings, 0, 1300));
  u.settingAnim = settingAnim;
}

void buildPlaying(Object* canvas, zigzag::UIManager& u) {
  Object* hud = build::fill(canvas, "GameplayUI");
  eui::Text* score = build::label(hud, {.name = "Score",
                                        .text = "0",
                                        .size = 150,
                                        .colour = kScoreInk,
                                        .bold = true,
                                        .anchor = {0.5f, 1},
                                        .position = {0, -230},
                                        .box = {700, 180}});
  // Digits of equal width keep the centred score from shifting sideways as it counts.
  score->setTabularDigits(true);
  u.scoreTxt = score;
  // The label ends 12 left of the middle and the value starts 12 right of it.
  build::label(hud, {.name = "BestTitle",
                     .text = engine::tr("zigzag.hud.best"),
                     .size = 44,
                     .colour = kScoreInk,
                     .bold = true,
                     .anchor = {0.5f, 1},
                     .position = {-82, -415},
                     .box = {140, 60},
                     .align = engine::text::Anchor::MiddleRight});
  // The box's left edge is 122 - 220 / 2 = 12 and the title's right edge is -82 + 140 / 2 = -12.
  // Changing either width means moving that label's centre too.
  eui::Text* best = build::label(hud, {.name = "Best",
                                       .text = "0",
                                       .size = 44,
                                       .colour = kScoreInk,
                                       .bold = true,
                                       .anchor = {0.5f, 1},
                                       .position = {122, -415},
                                       .box = {220, 60},
                                       .align = engine::text::Anchor::MiddleLeft});
  best->setTabularDigits(true);
  u.bestScoreTxt = best;
  u.gameplayUI = hud;
}

void buildRevive(Object* canvas, zigzag::UIManager& u) {
  Object* view = build::fill(canvas, "ReviveUI");
  // Made before the panel, since later siblings draw on top.
  build::dim(view);
  Object* panel = build::node(view, "Panel", {0.5f, 0.5f}, {0, 40}, {880, 1000});
  // Sits on the panel and not on the whole view, so the dim behind it does not grow too.
  panel->addComponent<shell::ui::PopupGrow>();
  build::panel(panel, "Back", {0.5f, 0.5f}, {0, 0}, {880, 1000}, style::panel);
  build::label(panel, {.name = "Title",
                       .text = engine::tr("zigzag.revive.title"),
                       .size = 84,
                       .colour = kInk,
                       .bold = true,
                       .anchor = {0.5f, 1},
                       .position = {0, -90},
                       .box = {760, 120}});
  build::image(panel, "RingBack", "zigzag_ring", {0.5f, 0.5f}, {0, 60}, {380, 380},
               Color::hex(0xe3e0f7))
      ->setRaycastTarget(false);
  eui::Image* ring =
      build::image(panel, "Ring", "zigzag_ring", {0.5f, 0.5f}, {0, 60}, {380, 380}, kAccent);
  // The accent ring covers the pale one exactly and is drawn as an arc from the top. It fills
  // anticlockwise, so as the fill amount drops the gap opens clockwise from twelve o'clock: at
  // 0.75 the upper right quarter shows the pale ring.
  ring->setType(eui::Image::Type::Filled);
  ring->setFillMethod(eui::Image::FillMethod::Radial360);
  ring->setFillOrigin(eui::Image::FromTop);
  ring->setFillClockwise(false);
  ring->setRaycastTarget(false);
  u.reviveCoverImg = ring;
  build::image(panel, "Heart", "zigzag_heart", {0.5f, 0.5f}, {0, 60}, {190, 190})
      ->setRaycastTarget(false);
  textButton(panel, "ReviveBtn", engine::tr("zigzag.revive.video"), {0.5f, 0}, {0, 250}, {560, 140},
             style::gold, style::goldRim, kInk, 52, [] { ui()->ReviveBtn(); });
  textButton(panel, "SkipBtn", engine::tr("zigzag.revive.skip"), {0.5f, 0}, {0, 90}, {360, 120},
             style::grey, style::greyEdge, kInk, 44, [] { ui()->SkipReviveBtn(); });
  u.reviveUI = view;
}

void buildGameOver(Object* canvas, zigzag::UIManager& u) {
  Object* view = build::fill(canvas, "GameOverUI");
  build::dim(view)->setColor(Color(0.08f, 0.06f, 0.2f, 0.45f));
  // From the top: title, score, best score, balance; the host's buttons share the row below
  // the balance, and the panel is only as tall as what shows (GameOverPanelLayout).
  Object* panel = build::node(view, "Panel", {0.5f, 0.5f}, {0, 170}, {900, 805});
  panel->addComponent<shell::ui::PopupGrow>();
  // Stretched to the panel, so the backing follows when the layout changes the panel's height; the
  // size passed in no longer counts.
  eui::rectOf(build::panel(panel, "Back", {0.5f, 0.5f}, {0, 0}, {900, 805}, style::panel)->object())
      ->stretch();
  build::label(panel, {.name = "Title",
                       .text = engine::tr("zigzag.over.title"),
                       .size = 84,
                       .colour = kInk,
                       .bold = true,
                       .anchor = {0.5f, 1},
                       .position = {0, -60},
                       .box = {760, 120}});
  build::label(panel, {.name = "ScoreTitle",
                       .text = engine::tr("zigzag.over.score"),
                       .size = 40,
                       .colour = Color::hex(0x6b6790),
                       .bold = true,
                       .anchor = {0.5f, 1},
                       .position = {0, -185},
                       .box = {400, 60}});
  eui::Text* score = build::label(panel, {.name = "Score",
                                          .text = "0",
                                          .size = 150,
                                          .colour = kAccent,
                                          .bold = true,
                                          .anchor = {0.5f, 1},
                                          .position = {0, -240},
                                          .box = {600, 170}});
  score->setTabularDigits(true);
  u.finalScoreTxt = score;
  // The translated text includes the number, so an update has to rebuild the whole string with a
  // new n, not just write the digits.
  eui::Text* best = build::label(panel, {.name = "Best",
                                         .text = engine::tr("zigzag.over.best", {{"n", "0"}}),
                                         .size = 44,
                                         .colour = kInk,
                                         .bold = true,
                                         .anchor = {0.5f, 1},
                                         .position = {0, -415},
                                         .box = {700, 64}});
  u.finalBestTxt = best;
  Object* wallet = build::node(panel, "Wallet", {0.5f, 1}, {0, -505}, {500, 80});
  // The coin and a two-digit count sit centred together.
  build::image(wallet, "Coin", "coin", {0.5f, 0.5f}, {-40, 0}, {64, 64})->setRaycastTarget(false);
  // The box starts at 95 - 180 / 2 = 5, just right of the coin's edge at -8. Left alignment lets a
  // longer count grow to the right, away from the coin.
  eui::Text* coins = build::label(wallet, {.name = "Coins",
                                           .text = "0",
                                           .size = 52,
                                           .colour = kInk,
                                           .bold = true,
                                           .position = {95, 0},
                                           .box = {180, 70},
                                           .align = engine::text::Anchor::MiddleLeft});
  coins->setTabularDigits(true);
  u.finalCoinsTxt = coins;
  u.VideoBtn = textButton(panel, "VideoBtn", engine::tr("zigzag.over.video"), {0.5f, 0}, {-205, 60},
                          {380, 120}, style::gold, style::goldRim, kInk, 40, [] {});
  u.CommentBtn = textButton(panel, "CommentBtn", engine::tr("zigzag.over.rate"), {0.5f, 0},
                            {205, 60}, {380, 120}, kAccent, kAccentEdge, Color::white(), 40, [] {});
  auto* layout = panel->addComponent<zigzag::GameOverPanelLayout>();
  layout->row = {&u.VideoBtn->object(), &u.CommentBtn->object()};
  // The balance ends 585 below the panel's top. With the row there follow a gap of 40, the 120
  // tall buttons and a margin of 60, which makes 805. Without it only the margin remains, which
  // makes 645.
  layout->heightWithRow = 805;
  layout->heightWithoutRow = 645;
  // Just above the restart button (its top is 690 above the screen's bottom, 960 below the
  // middle).
  layout->bottom = -230;
  u.gameOverUI = view;

  // The game-over buttons sit below the panel, on the canvas.
  Object* restart = &textButton(canvas, "RestartBtn", engine::tr("zigzag.over.restart"), {0.5f, 0},
                                {0, 520}, {620, 170}, style::green, style::greenEdge,
                                Color::white(), 64, [] { ui()->RestartBtn(0.1f); })
                         ->object();
  // The restart, back, award and daily buttons are children of the canvas, not of gameOverUI.
  // Hiding that view does not hide them, so each must be switched on and off separately.
  u.restartBtn = restart;
  u.backgamestartBtn =
      &iconButton(canvas, "BackgamestartBtn", "zigzag_back", {0.5f, 0}, {-330, 300}, 150, kAccent,
                  kAccentEdge, [] { ui()->BackgamestartBtn(); })
           ->object();
  // The award button shares the score.
  u.buttonawardBtn = &iconButton(canvas, "ButtonawardBtn", "zigzag_star", {0.5f, 0}, {330, 300},
                                 150, Color::hex(0xff8fab), Color::hex(0xd96a88),
                                 [] {
                                   // Without a share manager the press does no more than play the
                                   // button sound. The screenshot is requested before the share
                                   // that uses it.
                                   if (auto* s = TarvikGames::ShareManager::Instance()) {
                                     s->CreateScreenshot();
                                     s->ShareScreenshotWithText();
                                   }
                                 })
                          ->object();
  eui::Button* daily = build::button(canvas, "DailyRewardBtn", "", {0.5f, 0}, {0, 300}, {380, 150},
                                     [] {
                                       // This button comes straight from build::button, which does
                                       // not go through the helpers that add the click sound, so
                                       // the sound is played here.
                                       TarvikGames::playSound(&TarvikGames::SoundManager::button);
                                       ui()->DailyRewardBtn();
                                     },
                                     {Color::white(), style::cardEdge, kInk, 44});
  Object* face = build::face(daily);
  build::image(face, "Gift", "zigzag_gift", {0.5f, 0.5f}, {-115, 4}, {100, 100})
      ->setRaycastTarget(false);
  eui::Text* caption = build::label(face, {.name = "Caption",
                                           .text = engine::tr("zigzag.daily.claim"),
                                           .size = 48,
                                           .colour = kInk,
                                           .bold = true,
                                           .position = {50, 0},
                                           .box = {240, 70}});
  caption->setTabularDigits(true);
  caption->setHorizontalOverflow(eui::Text::HorizontalOverflow::Overflow);  // one line
  u.rewardText = caption;
  u.dailyRewardBtn = daily;
}

void buildRewardPanel(Object* canvas, zigzag::UIManager& u) {
  Object* view = build::fill(canvas, "RewardedCoins");
  // Dark enough that the screen below does not read through the count.
  build::dim(view)->setColor(Color(0.07f, 0.05f, 0.18f, 0.96f));
  // The coin, its title and the count grow in together over the dim.
  Object* content = build::node(view, "Content", {0.5f, 0.5f}, {0, 0}, {1080, 1300});
  // The view's dim stays outside this node, so the screen is covered at full size while the
  // content grows.
  content->addComponent<shell::ui::PopupGrow>();
  Object* rays =
      &build::image(content, "Sunbrust", "zigzag_sunburst", {0.5f, 0.5f}, {0, 100}, {900, 900})
           ->object();
  rays->getComponent<eui::Image>()->setRaycastTarget(false);
  build::image(content, "Coin", "coin", {0.5f, 0.5f}, {0, 100}, {280, 280})
      ->setRaycastTarget(false);
  build::label(content, {.name = "Title",
                         .text = engine::tr("zigzag.daily.title"),
                         .size = 80,
                         .bold = true,
                         .position = {0, 600},
                         .box = {700, 110}});
  eui::Text* count = build::label(content, {.name = "Count",
                                            .text = "0",
                                            .size = 150,
                                            .colour = style::gold,
                                            .bold = true,
                                            .position = {0, -260},
                                            .box = {600, 180}});
  count->setTabularDigits(true);
  auto* r = view->addComponent<zigzag::RewardedCoinsController>();
  // The controller gets the rays as an object and the count as a text, so it can work on each of
  // them directly.
  r->sunbrust = rays;
  r->coinTxt = count;
  u.rewardedCoinsControl = r;
}

void buildScreens() {
  Object* canvas = shell::ui::canvas(10);
  Object* managerObject = engine::world().createObject("UIManager");
  // The manager has to exist before the builders run: they store their widgets in it and read its
  // clip names.
  auto* u = managerObject->addComponent<zigzag::UIManager>();
  // The build order is also the drawing order, later ones on top. The game-over dim therefore
  // covers the top bar, and the reward panel lies over all the other screens.
  buildPlaying(canvas, *u);
  buildStartMenu(canvas, *u);
  Object* top = build::node(canvas, "TopBar", {0.5f, 1}, {0, -110}, {1080, 140});
  u->coinsTxt = walletPill(top, {1, 0.5f}, {-200, 0});
  buildGameOver(canvas, *u);
  buildRevive(canvas, *u);
  buildRewardPanel(canvas, *u);
  // The game-over screen and the revive offer open when the game gets there.
  u->gameOverUI->setActive(false);
  u->reviveUI->setActive(false);
  for (engine::Object* o : {u->restartBtn.get(), u->backgamestartBtn.get(), u->buttonawardBtn.get(),
                            &u->dailyRewardBtn->object()})
    o->setActive(false);
}

// --- the scene ------------------------------------------------------------------------------

void buildGame() {
  buildServices();
  // The local pointer ends with this function, but the copies held by the templates keep the
  // assets alive for later pieces.
  auto assets = std::make_shared<LaneAssets>();
  // Comes before the other users of the assets because it fills the spike mesh and the slab
  // material.
  buildLane(assets);
  buildBallAndCamera(assets);
  buildScreens();
  // Added last, when the game manager, the player and the UI manager it might look for are already
  // in the world.
  engine::world().createObject("Autoplayer")->addComponent<zigzag::ZigzagAutoplayer>();
}

}  // namespace

void registerGame(int buildIndex) {
  // Only registers the builder; no object is created until the engine runs buildGame for this
  // scene.
  engine::registerScene({"VodUdid", buildIndex, buildGame});
}

}  // namespace playbox::zigzag_scenes
