// The gunman scene's templates.
#include "gunman/scenes/gunman_parts.h"

#include "engine/anim/animation.h"
#include "engine/anim/particles.h"
#include "engine/audio/audio.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/strings/strings.h"
#include "gunman/characters.h"
#include "gunman/fx.h"
#include "gunman/game.h"
#include "gunman/shooting.h"
#include "gunman/stairs.h"

namespace playbox::gunman_scenes {

using engine::Color;
using engine::Object;
using engine::SpriteRenderer;
using engine::Vec2;
using engine::Vec3;

namespace {

// Pictures drawn at 200 pixels per unit show at their size with this scale.
constexpr float kHalf = 0.5f;
// Gun pictures are drawn at 400 pixels per unit.
constexpr float kQuarter = 0.25f;
// Where a character's look and gun sit on its root (the feet); a look's origin is its feet too.
constexpr Vec3 kGraphicsAt{0, 0, 0};
// Looks face left, so negative x is forward: the gun hangs 0.1 in front of the feet's centre line
// and 0.48 above them. The player and the enemies share this point.
constexpr Vec3 kShoulder{-0.1f, 0.48f, 0};

// Kinematic bodies are not moved by gravity or by being hit. They go where their object goes, yet
// can still take part in collisions.
engine::Rigidbody2D* kinematicBody(Object* o) {
  auto* b = o->addComponent<engine::Rigidbody2D>();
  b->setBodyType(engine::RigidbodyType2D::Kinematic);
  return b;
}

// The outline of a flight in its own units, counter-clockwise from the bottom step's foot.
std::vector<Vec2> flightOutline(const FlightShape& f) {
  // The landing is taken off the width first and the remaining steps share the rest evenly. A
  // width of 4 with a landing of 1 and 4 steps gives treads of (4 - 1) / 3 = 1. A flight needs at
  // least two steps, since one would divide by zero.
  const float w = f.width, h = f.steps * f.rise, d = (w - f.landing) / float(f.steps - 1);
  std::vector<Vec2> p{{-w / 2, 0}};
  // Each step adds the left and right end of its tread, and two neighbours share an x, which makes
  // the upright riser between them. In the example of width 4 the treads start at -2, -1, 0 and 1,
  // and the last one runs on to 2 as the landing.
  for (int i = 0; i < f.steps; ++i) {
    float x0 = -w / 2 + float(i) * d;
    float x1 = i < f.steps - 1 ? x0 + d : w / 2;
    p.push_back({x0, float(i + 1) * f.rise});
    p.push_back({x1, float(i + 1) * f.rise});
  }
  // The underside runs back from the outer end: flat below the landing, then slanting down to the
  // foot. With width 4 and landing 1 the flat part goes from x = 2 to 1.2, and the slant ends at
  // -1.65, just short of the bottom corner at -2.
  p.push_back({w / 2, h - f.thickness});
  p.push_back({w / 2 - f.landing + 0.2f, h - f.thickness});
  p.push_back({-w / 2 + 0.35f, -f.thickness});
  p.push_back({-w / 2, -f.thickness});
  // Counter-clockwise for the collider: the points above run clockwise.
  return {p.rbegin(), p.rend()};
}

// Every gunman burst is spinning dots over the characters; a call gives what differs.
engine::ParticleSystem* burst(Object* o, engine::BurstDesc desc) {
  // The description is a copy, so the caller's own is untouched, but whatever it set for these
  // four fields is replaced.
  desc.rotation = {0, 360};
  desc.spin = {-300, 300};
  desc.picture = "gunman_dot";
  desc.order = kParticles;
  return engine::makeBurst(o, desc);
}

}  // namespace

// --- flights ---------------------------------------------------------------------------------

const std::vector<FlightShape>& flightShapes() {
  // Built on the first call and kept, so the returned reference stays valid. Each entry gives only
  // the first field of its shape and leaves the rest at their defaults.
  static const std::vector<FlightShape> shapes = {{3}, {4}, {5}};
  return shapes;
}

engine::Template flightTemplate(const FlightShape& shape) {
  // The shape is captured by value because the builder runs later, when the caller's shape may be
  // gone. The template's name carries the step count, while the objects it builds are all called
  // Stairs.
  return {
      "Stairs" + std::to_string(shape.steps), [shape] {
        Object* root = engine::world().createObject("Stairs");
        auto* stairs = root->addComponent<gunman::Stairs>();
        // The height and tread depth are worked out the same way as in flightOutline. Change both
        // together, or the step points will no longer lie on the collider.
        const float h = float(shape.steps) * shape.rise;
        const float d = (shape.width - shape.landing) / float(shape.steps - 1);
        // The flight reaches from its thickness below the root up to its full height, so its
        // middle is at (h - thickness) / 2. With a height of 2 and a thickness of 0.4 that is 0.8,
        // halfway between -0.4 and 2.
        stairs->spriteRend =
            engine::makeSprite(root, {.name = "Sprite",
                                      .picture = shape.picture(),
                                      .position = {0, (h - shape.thickness) / 2, 0},
                                      .scale = {kHalf, kHalf},
                                      .order = kFlightOrder});
        // Treads, then the landing: the last step stands on the landing, the top
        // point its outer end.
        for (int i = 0; i < shape.steps; ++i) {
          // A step point lies in the middle of its tread, at tread height. With width 4, landing 1
          // and 4 steps the first three are at x = -1.5, -0.5 and 0.5. The last is placed 0.45 in
          // from the outer end instead, at 1.55.
          Vec3 at{-shape.width / 2 + (float(i) + 0.5f) * d, float(i + 1) * shape.rise, 0};
          if (i == shape.steps - 1) at.x = shape.width / 2 - 0.45f;
          Object* step = engine::makeChild(root, "Step" + std::to_string(i), at);
          // Steps are added from the bottom up, so index 0 is the lowest and the last one is the
          // landing. The markers follow the same order, with the top point's marker after them.
          stairs->steps.push_back(step);
          stairs->debugSprites.push_back(engine::makeSprite(
              step,
              {.name = "Marker", .picture = "gunman_dot", .scale = {0.5f, 0.5f}, .order = 500}));
        }
        // The top point is 0.35 in from the outer end, so it lies 0.1 beyond the last step and at
        // the same height.
        stairs->topPoint = engine::makeChild(root, "TopPoint", {shape.width / 2 - 0.35f, h, 0});
        stairs->debugSprites.push_back(engine::makeSprite(
            stairs->topPoint.get(),
            {.name = "Marker", .picture = "gunman_dot", .scale = {0.8f, 0.8f}, .order = 500}));
        auto* collider = root->addComponent<engine::PolygonCollider2D>();
        collider->setPoints(flightOutline(shape));
        // A new flight starts with its collider off, so nothing can hit it until other code
        // switches the collider on through the reference stored below.
        collider->setEnabled(false);
        stairs->collider = collider;
        return root;
      }};
}

// --- looks -----------------------------------------------------------------------------------

const std::vector<Look>& enemyLooks() {
  // The first look is the one enemyTemplate builds every enemy with, so this list must not be
  // empty.
  static const std::vector<Look> looks = {
      {"thug_red"}, {"thug_green"}, {"thug_yellow"}, {"thug_purple"}, {"thug_grey"}};
  return looks;
}

// Made anew on each call, unlike the enemy looks, so the names are translated at that moment. The
// order follows the boss table, and the scale of 1.3 makes a boss larger than a look of scale 1.
std::vector<Look> bossLooks() {
  std::vector<Look> out;
  for (const gunman::BossData& b : gunman::tables().bosses)
    out.push_back({b.look, engine::tr(b.name), Color::hex(0xd8232a), 1.3f});
  return out;
}

engine::Template lookTemplate(const Look& look, int order) {
  return {
      "Look_" + look.look, [look, order] {
        Object* root = engine::world().createObject("Graphics");
        // Scaling the root scales both pieces and their offsets together, keeping the feet in
        // place. At 1.3 the head's centre is 0.78 x 1.3 = 1.014 above the feet.
        root->transform().setLocalScale({look.scale, look.scale, 1});
        auto* g = root->addComponent<gunman::CharacterGraphics>();
        g->enemyName = look.name;
        g->bloodColor = look.blood;
        // The body is drawn at the given order and the head one above it, so guns use the order
        // two above. buildPlayer finds the pieces by the names Body and Head and skips one it
        // can't find, so a renamed piece would keep its enemy tag on the player.
        SpriteRenderer* body = engine::makeSprite(root, {.name = "Body",
                                                         .picture = "gunman_" + look.look + "_body",
                                                         .position = {0, 0.3f, 0},
                                                         .scale = {kHalf, kHalf},
                                                         .order = order});
        // Each piece is its own body: a collision names the body's object, whose tag
        // tells a body hit from a headshot.
        body->object().setTag("EnemyBody");
        kinematicBody(&body->object());
        body->object().addComponent<engine::BoxCollider2D>()->setSize({0.62f, 1.1f});
        SpriteRenderer* head = engine::makeSprite(root, {.name = "Head",
                                                         .picture = "gunman_" + look.look + "_head",
                                                         .position = {0, 0.78f, 0},
                                                         .scale = {kHalf, kHalf},
                                                         .order = order + 1});
        // The tags are set for enemies by default; buildPlayer takes them off again for the
        // player's own look.
        head->object().setTag("EnemyHead");
        kinematicBody(&head->object());
        head->object().addComponent<engine::CircleCollider2D>()->setRadius(0.42f);
        g->body = &body->object();
        g->head = &head->object();
        return root;
      }};
}

// --- guns, bullets and shots -----------------------------------------------------------------

engine::Template bulletTemplate() {
  return {"Bullet", [] {
            Object* root = engine::world().createObject("Bullet");
            // The bullet's own layer lets collision rules tell it from the player's pieces, which
            // buildPlayer puts on kPlayerLayer.
            root->setLayer(gunman::kBulletLayer);
            root->transform().setLocalScale({kHalf, kHalf, 1});
            auto* s = root->addComponent<SpriteRenderer>();
            s->setPicture(engine::picture("gunman_bullet"));
            s->setFlipX(true);
            s->setSortingOrder(kBullet);
            // As a kinematic body the bullet does not drop under gravity, so its path is set by
            // code alone.
            kinematicBody(root);
            root->addComponent<engine::CircleCollider2D>()->setRadius(0.1f);
            root->addComponent<gunman::Bullet>()->GunshotParticle = muzzleFlashTemplate();
            return root;
          }};
}

engine::Template muzzleFlashTemplate() {
  return {
      "GunShot", [] {
        Object* root = engine::world().createObject("GunShot");
        SpriteRenderer* s = engine::makeSprite(
            root,
            {.name = "Flash", .picture = "gunman_flash", .scale = {0.22f, 0.22f}, .order = kFlash});
        // The fade sits on the child sprite and lasts 0.09 seconds, about five frames at 60 a
        // second. Player bullets and enemy shooters use this same flash, so a change here shows on
        // both.
        auto* fade = s->object().addComponent<gunman::SpriteFade>();
        fade->seconds = 0.09f;
        fade->endScale = 1.6f;
        return root;
      }};
}

// Looks like the player's bullet but has no body, collider or layer, so physics never reports a
// hit for it. Whether an enemy's shot lands has to be decided in code, not by collision.
engine::Template enemyBulletTemplate() {
  return {"EnemyBullet", [] {
            Object* root = engine::world().createObject("EnemyBullet");
            root->transform().setLocalScale({kHalf, kHalf, 1});
            auto* s = root->addComponent<SpriteRenderer>();
            s->setPicture(engine::picture("gunman_bullet"));
            s->setFlipX(true);
            s->setSortingOrder(kBullet);
            return root;
          }};
}

engine::Template gunTemplate(const gunman::GunData& gun) {
  // The gun's data is captured by value, so the template does not depend on the table row it came
  // from. The name is also part of the shot sound's clip name, so a new gun needs a clip to match.
  return {gun.name, [gun] {
            Object* root = engine::world().createObject(gun.name);
            auto* shooter = root->addComponent<gunman::GunShooter>();
            shooter->bullet = bulletTemplate();
            shooter->numberOfShots = gun.numberOfShots;
            shooter->delayBetweenShots = gun.delayBetweenShots;
            shooter->bulletDamage = gun.bulletDamage;
            shooter->ySpread = gun.ySpread;
            const engine::Picture* p = engine::picture(gun.picture);
            // The drawn length sets every offset below. The gun reaches from 0.1 behind its pivot
            // to 0.1 - length in front: a length of 1 centres the picture at -0.4 and puts the
            // muzzle at -0.9. A picture that can't be found counts as 0.4 long.
            const float length = p ? p->worldSize().x * kQuarter : 0.4f;
            shooter->graphics = engine::makeSprite(root, {.name = "Graphics",
                                                          .picture = gun.picture,
                                                          .position = {0.1f - length / 2, 0, 0},
                                                          .scale = {kQuarter, kQuarter},
                                                          .order = kPlayer + 2});
            shooter->tip = engine::makeSprite(root, {.name = "Tip",
                                                     .picture = "gunman_dot",
                                                     .position = {0.1f - length, 0.04f, 0},
                                                     .scale = {0.3f, 0.3f},
                                                     .order = kPlayer + 2});
            // The line starts at the same point as the tip, so the two offsets must change
            // together. The dashes sprite, not this parent object, is what the shooter keeps as
            // its line.
            Object* line = engine::makeChild(root, "Line", {0.1f - length, 0.04f, 0});
            auto* gl = line->addComponent<gunman::GunLine>();
            gl->startingX = 1;
            gl->maxXOffset = 1;
            SpriteRenderer* dashes = engine::makeSprite(line, {.name = "Dashes",
                                                               .picture = "gunman_line",
                                                               .position = {-1.0f, 0, 0},
                                                               .scale = {kHalf, kHalf},
                                                               .order = kPlayer + 3});
            dashes->setColor(Color(1, 1, 1, 0.85f));
            shooter->line = dashes;
            auto* sound = root->addComponent<engine::AudioSource>();
            // Without this the shot could sound as soon as the gun is created, for instance when
            // the player is built.
            sound->setPlayOnAwake(false);
            sound->setClip(engine::audio::clip("gunman/shot_" + gun.name));
            shooter->shotSound = sound;
            auto recoil = std::make_shared<engine::AnimationClip>("recoil");
            // The gun jumps 0.06 back and slides to rest in 0.08 seconds: with a length of 1, from
            // -0.34 to -0.4. The end value must equal the sprite's x set above, or the gun would
            // stay shifted after its first shot. The path is the child's name, so renaming
            // Graphics breaks the clip.
            recoil->addCurve(
                "Graphics", engine::ClipProperty::LocalPositionX,
                engine::Curve::linear(0, 0.16f - length / 2, 0.08f, 0.1f - length / 2));
            auto* anim = root->addComponent<engine::Animation>();
            anim->addClip(recoil);
            shooter->recoilAnim = anim;
            return root;
          }};
}

// --- coins and particles ---------------------------------------------------------------------

engine::Template coinTemplate() {
  return {"Coin", [] {
            Object* root = engine::world().createObject("Coin");
            root->setTag("Coin");
            root->setLayer(kCoinLayer);
            root->transform().setLocalScale({0.3f, 0.3f, 1});
            auto* s = root->addComponent<SpriteRenderer>();
            s->setPicture(engine::picture("gunman_coin"));
            s->setSortingOrder(kCoin);
            // The body keeps its default type, unlike the kinematic pieces above, and ChijiCoin
            // gets it as the body to work with.
            auto* body = root->addComponent<engine::Rigidbody2D>();
            root->addComponent<engine::CircleCollider2D>()->setRadius(0.45f);
            root->addComponent<gunman::ChijiCoin>()->rigid = body;
            return root;
          }};
}

engine::Template bloodTemplate() {
  return {
      "Blood", [] {
        Object* root = engine::world().createObject("Blood");
        auto* hit = root->addComponent<gunman::HitPlayerParticle>();
        // Nine droplets start together at the root's centre. They have bodies but no colliders, so
        // they can't bump into one another, the characters or the stairs.
        for (int i = 0; i < 9; ++i) {
          SpriteRenderer* piece = engine::makeSprite(root, {.name = "Piece",
                                                            .picture = "gunman_dot",
                                                            .scale = {0.45f, 0.45f},
                                                            .order = kParticles});
          hit->particles.push_back(piece->object().addComponent<engine::Rigidbody2D>());
        }
        hit->expandCircle = engine::makeSprite(
            root,
            {.name = "Ring", .picture = "gunman_ring", .scale = {0.2f, 0.2f}, .order = kParticles});
        return root;
      }};
}

engine::Template stairHitTemplate() {
  return {"StairHit", [] {
            Object* root = engine::world().createObject("StairHit");
            // No colour is given here. ParticleStairColor gets the system that burst returns, so
            // the colour can be chosen for each hit.
            auto* ps = burst(root, {.count = 12,
                                    .radius = 0.05f,
                                    .speed = {1.5f, 4},
                                    .life = {0.3f, 0.6f},
                                    .size = {0.05f, 0.12f},
                                    .gravity = 0.6f});
            root->addComponent<gunman::ParticleStairColor>()->particle = ps;
            return root;
          }};
}

engine::Template walkPuffTemplate() {
  return {"WalkPuff", [] {
            Object* root = engine::world().createObject("WalkPuff");
            // The slightly negative gravity makes the half-clear dots drift up instead of falling,
            // and all are gone within 0.4 seconds.
            burst(root, {.count = 4,
                         .radius = 0.12f,
                         .speed = {0.2f, 0.6f},
                         .life = {0.25f, 0.4f},
                         .size = {0.06f, 0.12f},
                         .colour = Color(1, 1, 1, 0.5f),
                         .gravity = -0.05f});
            return root;
          }};
}

engine::Template damageTextTemplate() {
  return {"DamageText", [] {
            Object* root = engine::world().createObject("DamageText");
            auto* t = root->addComponent<engine::TextMesh>();
            t->setSize(0.5f);
            t->setBold(true);
            t->setAnchor(engine::text::Anchor::MiddleCenter);
            t->setColor(Color::hex(0xff5a4d));
            t->setSortingOrder(kDamageText);
            // The template sets only the look of the text and leaves it empty. DamageText holds
            // the reference through which the words are filled in.
            root->addComponent<gunman::DamageText>()->textMesh = t;
            root->addComponent<gunman::RiseAndFade>();
            return root;
          }};
}

// --- characters ------------------------------------------------------------------------------

engine::Template enemyTemplate() {
  return {"Enemy", [] {
            Object* root = engine::world().createObject("Enemy");
            // Looks face left; an enemy of the left half faces right, towards the player.
            root->transform().setLocalScale({-1, 1, 1});
            auto* c = root->addComponent<gunman::Character>();
            c->RandomizeGraphics = true;
            c->life = 2;
            root->addComponent<gunman::CharacterMovement>();
            root->addComponent<gunman::CharactersSpawnEffect>();
            // An enemy gets a first look even though RandomizeGraphics is on, so Graphics and
            // graphicsProperty point at a real object from the start. Code that swaps the look has
            // to renew both references.
            Object* look = engine::instantiate(lookTemplate(enemyLooks()[0]), &root->transform());
            look->transform().setLocalPosition(kGraphicsAt);
            c->Graphics = look;
            c->graphicsProperty = look->getComponent<gunman::CharacterGraphics>();

            // Built by hand rather than from gunTemplate, so an enemy's gun has no GunShooter and
            // no aiming line; EnemyShooter on the root does the firing.
            Object* gun = engine::makeChild(root, "EnemyGun", kShoulder);
            engine::makeSprite(gun, {.name = "Sprite",
                                     .picture = "gunman_gun_pistol",
                                     .position = {-0.1f, 0, 0},
                                     .scale = {kQuarter, kQuarter},
                                     .order = kCharacter + 2});
            // The muzzle is 0.1 + 0.3 = 0.4 to the left of the root's centre in its own units. The
            // root's x scale of -1 turns that into 0.4 to the right, the way the enemy faces.
            Object* tip = engine::makeChild(gun, "Tip", {-0.3f, 0.04f, 0});
            c->GunGraphics = gun;
            auto* shooter = root->addComponent<gunman::EnemyShooter>();
            shooter->EnemyGun = gun;
            shooter->EnemyGunTip = tip;
            shooter->EnemyBullet = enemyBulletTemplate();
            shooter->GunShotParticle = muzzleFlashTemplate();
            auto* sound = root->addComponent<engine::AudioSource>();
            sound->setPlayOnAwake(false);
            sound->setClip(engine::audio::clip("gunman/enemy_shot"));
            shooter->shotSound = sound;
            auto kick = std::make_shared<engine::AnimationClip>("shoot");
            // The same 0.06 jump back as the player's recoil, here over 0.1 seconds, ending on the
            // sprite's resting x of -0.1. The path starts from the root, where the Animation sits,
            // so it has to name both the gun and its sprite.
            kick->addCurve("EnemyGun/Sprite", engine::ClipProperty::LocalPositionX,
                           engine::Curve::linear(0, -0.04f, 0.1f, -0.1f));
            auto* anim = root->addComponent<engine::Animation>();
            anim->addClip(kick);
            shooter->ShooterAnim = anim;
            return root;
          }};
}

Object* buildPlayer() {
  Object* root = engine::world().createObject("Player");
  // Switched off before any component is added, so none of them wakes until the look, the gun and
  // the references are in place. The player is returned still inactive, and the caller has to
  // switch it on.
  root->setActive(false);
  auto* c = root->addComponent<gunman::Character>();
  c->isPlayer = true;
  root->addComponent<gunman::CharacterMovement>();
  root->addComponent<gunman::CharactersSpawnEffect>();
  Object* look = engine::instantiate(
      lookTemplate({"player", "Player", Color::hex(0xd8232a)}, kPlayer), &root->transform());
  look->transform().setLocalPosition(kGraphicsAt);
  // The player's own pieces never count as hits and never meet his bullets.
  for (const char* piece : {"Body", "Head"})
    if (engine::Transform* t = look->transform().find(piece)) {
      t->object().setTag("Untagged");
      t->object().setLayer(gunman::kPlayerLayer);
    }
  c->Graphics = look;
  c->graphicsProperty = look->getComponent<gunman::CharacterGraphics>();
  const std::vector<gunman::GunData>& guns = gunman::tables().guns;
  // The first gun in the table is the starting one. With an empty table a pistol is made up from a
  // name and a picture, its other values left at their defaults, so the code below can count on
  // having a gun.
  gunman::GunData first = guns.empty() ? gunman::GunData{"Pistol", "gunman_gun_pistol"} : guns[0];
  Object* gun = engine::instantiate(gunTemplate(first), &root->transform());
  gun->transform().setLocalPosition(kShoulder);
  // These references all belong to one gun. Code that swaps the gun has to renew them together,
  // along with GunGraphics below, or the player would aim with one gun and fire another.
  auto* pg = root->addComponent<gunman::PlayerGun>();
  pg->gun = gun;
  pg->shooter = gun->getComponent<gunman::GunShooter>();
  pg->gunTip = pg->shooter->tip;
  pg->gunLine = pg->shooter->line;
  pg->UsedGun = first.name;
  // Here GunGraphics is only the gun's sprite, while for an enemy it is the whole gun object.
  // Hiding the player's therefore leaves the gun's root, with its shooter and sound, active.
  c->GunGraphics = &pg->shooter->graphics->object();
  return root;
}

}  // namespace playbox::gunman_scenes
