/*
 * Turns named emitters and particle types into moving images. start() makes one burst from each
 * attachment with a non-zero count, emitDue() works out which of their particles the clock has
 * reached, emit() builds each from its type's settings, and step() moves and fades it. update()
 * steps the living particles, advances the clock, emits, removes the ended ones and calls the end
 * listeners, in that order. All bursts share one clock, now_, and one random generator, so adding,
 * removing or reordering a draw changes what a given seed shows.
 */
#include "engine/particles/Particles.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kDefaultImageSize = 32;

float radians(float deg) {
    return deg * kPi / 180.0f;
}
float degrees(float rad) {
    return rad * 180.0f / kPi;
}

// Heading of a vector in the library's sense: 0 up, clockwise.
float headingOf(float dx, float dy) {
    // Screen y grows downwards, hence the minus: (0, -1) gives 0, (1, 0) gives 90 and (0, 1) gives
    // 180.
    return degrees(std::atan2(dx, -dy));
}

bool allFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

// Owned by emitters_. Bursts and particles hold only weak pointers to it, so they never keep a
// dropped emitter alive.
struct Particles::Emitter {
    struct Attachment {
        std::string type;
        int count;
        double durationMs;
        double delayMs;
    };
    std::string name;
    float x, y, direction;
    GroupPtr group;
    // Tells an emitter made without a layer from one whose layer has since been freed. Without it,
    // target() could not know that the second must emit nothing.
    bool hasLayer = false;
    std::weak_ptr<Group> layer;
    std::function<void()> onEmitSound;
    EndListener onEnd;
    std::vector<Attachment> attachments;

    // Where new particles go, or null when that group has been removed.
    GroupPtr target() const {
        GroupPtr g = hasLayer ? layer.lock() : group;
        return g && !g->isDestroyed() ? g : nullptr;
    }
};

// The emissions that one attachment still has to make after one start(). The type is kept by name
// and looked up for each particle.
struct Particles::Burst {
    std::weak_ptr<Emitter> emitter;
    std::string type;
    int count;
    int emitted = 0;
    double startMs;
    double durationMs;
    float ringAngle;  // next angle on a Ring with a step

    bool done() const { return emitted >= count; }
    // Spreads the particles from the start, leaving the end itself free: 3 particles over 300 ms
    // from 1000 are due at 1000, 1100 and 1200. The division needs a count above 0, which start()
    // ensures by skipping empty attachments.
    double dueMs(int i) const { return startMs + durationMs * i / count; }
};

// The moving state lives here at full precision of the simulation, and show() copies it to the
// image. Changes made directly to those image fields are overwritten at the next update().
struct Particles::Particle {
    std::shared_ptr<Image> image;
    std::weak_ptr<Emitter> emitter;
    std::shared_ptr<const ParticleSettings> settings;
    float x, y;
    float heading;   // degrees
    float speed;     // px/s along the heading
    float fall = 0;  // px/s downwards from the weight
    float alpha, scale, rotation;
    double age = 0;  // ms

    void show() const {
        image->x = x;
        image->y = y;
        image->alpha = alpha;
        image->xScale = image->yScale = scale;
        image->rotation = rotation;
    }
};

// A fixed seed, so without setSeed() each new instance draws the same sequence.
Particles::Particles() : rng_(std::mt19937::default_seed) {}

Particles::~Particles() {
    clear();
}

std::size_t Particles::particleCount() const {
    return particles_.size();
}

void Particles::setSeed(std::uint32_t seed) {
    rng_.seed(seed);
}

void Particles::setImageSizeFunction(ImageSizeFunction fn) {
    imageSize_ = std::move(fn);
}

void Particles::setScreenBounds(const Bounds& screen) {
    screen_ = screen;
}

float Particles::random01() {
    // Built from the raw engine output, so a seed gives the same show with any
    // standard library.
    return static_cast<float>(rng_() >> 8) * (1.0f / 16777216.0f);
}

GroupPtr Particles::createEmitter(const std::string& name, float x, float y, float directionDeg,
                                  GroupPtr particleLayer) {
    if (!allFinite({x, y, directionDeg})) {
        logWarning("particles: emitter \"" + name +
                   "\" refused, position or direction is not a number");
        return nullptr;
    }
    // Done after the check, so a refused call leaves the existing emitter of that name untouched.
    if (emitters_.count(name)) dropEmitter(name);
    auto e = std::make_shared<Emitter>();
    e->name = name;
    e->x = x;
    e->y = y;
    e->direction = directionDeg;
    e->group = Group::create();
    e->group->name = name;
    if (particleLayer) {
        e->hasLayer = true;
        // Held weakly: the emitter does not keep the caller's layer alive.
        e->layer = particleLayer;
    }
    emitters_[name] = e;
    return e->group;
}

GroupPtr Particles::emitterGroup(const std::string& name) const {
    auto it = emitters_.find(name);
    return it == emitters_.end() ? nullptr : it->second->group;
}

bool Particles::setEmitterPosition(const std::string& name, float x, float y) {
    auto it = emitters_.find(name);
    if (it == emitters_.end() || !allFinite({x, y})) {
        logWarning("particles: cannot move emitter \"" + name + "\"");
        return false;
    }
    it->second->x = x;
    it->second->y = y;
    return true;
}

bool Particles::setEmitSound(const std::string& name, std::function<void()> onEmitSound) {
    auto it = emitters_.find(name);
    if (it == emitters_.end()) {
        logWarning("particles: no emitter \"" + name + "\" for a sound");
        return false;
    }
    it->second->onEmitSound = std::move(onEmitSound);
    return true;
}

bool Particles::setEndListener(const std::string& name, EndListener listener) {
    auto it = emitters_.find(name);
    if (it == emitters_.end()) {
        logWarning("particles: no emitter \"" + name + "\" for an end listener");
        return false;
    }
    it->second->onEnd = std::move(listener);
    return true;
}

bool Particles::createParticleType(const std::string& name, const ParticleSettings& s) {
    const char* fault = nullptr;
    auto shape = static_cast<int>(s.emissionShape);
    // The first fault found is the one logged. The finite test stands before the sign tests
    // because NaN < 0 is false and would slip past them.
    if (s.image.empty())
        fault = "it has no image";
    else if (!allFinite(
                 {s.imageWidth,     s.imageHeight,        s.startVelocity,  s.velocityVariation,
                  s.velocityChange, s.directionVariation, s.startOpacity,   s.opacityVariation,
                  s.fadeInSpeed,    s.fadeOutSpeed,       s.fadeOutDelayMs, s.startScale,
                  s.scaleVariation, s.scaleInSpeed,       s.weight,         s.rotationVariation,
                  s.lifeTimeMs,     s.emissionRadius,     s.emissionStep,   s.verticalReference,
                  s.startColor.r,   s.startColor.g,       s.startColor.b,   s.startColor.a}))
        fault = "a setting is not a number";
    else if (s.imageWidth < 0 || s.imageHeight < 0)
        fault = "its image size is negative";
    else if (s.lifeTimeMs < 0)
        fault = "its life time is negative";
    else if (shape < 0 || shape > 2)
        fault = "its emission shape is unknown";
    if (fault) {
        logWarning("particles: type \"" + name + "\" refused, " + fault);
        return false;
    }
    types_[name] = std::make_shared<const ParticleSettings>(s);
    return true;
}

bool Particles::setStartColor(const std::string& type, const Color& color) {
    auto it = types_.find(type);
    if (it == types_.end() || !allFinite({color.r, color.g, color.b, color.a})) {
        logWarning("particles: cannot colour type \"" + type + "\"");
        return false;
    }
    // A fresh copy, so that living particles keep the settings they came with.
    auto s = std::make_shared<ParticleSettings>(*it->second);
    s->startColor = color;
    it->second = std::move(s);
    return true;
}

// The pointer is borrowed. Do not keep it past a createParticleType() or setStartColor() for this
// name, or past clear(), since each may free the settings.
const ParticleSettings* Particles::particleType(const std::string& name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

bool Particles::attach(const std::string& emitter, const std::string& type, int count,
                       double durationMs, double delayMs) {
    auto it = emitters_.find(emitter);
    // Written as !(x >= 0) so that NaN is refused too; infinity is left to allFinite().
    if (it == emitters_.end() || !types_.count(type) || count < 0 || !(durationMs >= 0) ||
        !(delayMs >= 0) || !allFinite({durationMs, delayMs})) {
        logWarning("particles: cannot attach \"" + type + "\" to \"" + emitter + "\"");
        return false;
    }
    // Nothing merges duplicates: a type attached twice is emitted by both attachments.
    it->second->attachments.push_back({type, count, durationMs, delayMs});
    return true;
}

bool Particles::start(const std::string& name) {
    auto it = emitters_.find(name);
    if (it == emitters_.end()) {
        logWarning("particles: no emitter \"" + name + "\" to start");
        return false;
    }
    // An own reference, so the emitter outlives this call even if the sound callback removes it
    // from the map.
    std::shared_ptr<Emitter> e = it->second;
    for (const auto& a : e->attachments) {
        if (a.count == 0) continue;
        // The ring angle is drawn for each burst whatever its shape, so this draw is part of every
        // seeded sequence.
        bursts_.push_back(
            {e, a.type, a.count, 0, now_ + a.delayMs, a.durationMs, random01() * 360});
    }
    emitDue();
    // A copy: the sound callback may replace itself or clear the library.
    if (auto sound = e->onEmitSound) sound();
    return true;
}

// Goes burst by burst and lets each catch up fully. With particles due at 1000, 1100 and 1200 and
// the clock at 1150, the first two go out now and the third waits.
void Particles::emitDue() {
    for (auto& b : bursts_) {
        while (!b.done() && b.dueMs(b.emitted) <= now_) {
            double due = b.dueMs(b.emitted);
            // Counted before emit(), which may make nothing. A particle whose target group is gone
            // is thus lost rather than retried, and the loop still ends.
            ++b.emitted;
            emit(b, due);
        }
    }
    std::erase_if(bursts_, [](const Burst& b) { return b.done() || b.emitter.expired(); });
}

void Particles::emit(Burst& b, double dueMs) {
    auto e = b.emitter.lock();
    if (!e) return;
    auto t = types_.find(b.type);
    GroupPtr target = e->target();
    // Leaves before any random draw, so an emission without a target does not advance the
    // generator.
    if (t == types_.end() || !target) return;
    std::shared_ptr<const ParticleSettings> sp = t->second;
    const ParticleSettings& s = *sp;

    Particle p;
    p.settings = sp;
    p.emitter = e;

    float outward = e->direction;
    p.x = e->x;
    p.y = e->y;
    // The offset runs across the direction. For direction 0, radius 50 and a draw of 0.75, along
    // is 25 and the particle starts 25 px to the right.
    if (s.emissionShape == EmissionShape::Line) {
        float along = (random01() * 2 - 1) * s.emissionRadius;
        float d = radians(e->direction);
        p.x += along * std::cos(d);
        p.y += along * std::sin(d);
    } else if (s.emissionShape == EmissionShape::Ring) {
        float a;
        // The angle is kept in the burst, so consecutive particles continue round the circle: a
        // start of 300 with a step of 90 gives 300, 30, 120, 210.
        if (s.emissionStep != 0) {
            a = b.ringAngle;
            b.ringAngle = std::fmod(b.ringAngle + s.emissionStep, 360.0f);
        } else {
            a = random01() * 360;
        }
        p.x += s.emissionRadius * std::sin(radians(a));
        p.y -= s.emissionRadius * std::cos(radians(a));
        outward = a;
    }

    float base = s.followsEmitterDirection ? e->direction : outward;
    // Centred on the base: a variation of 90 gives -45 to +45 degrees around it.
    p.heading = base + (random01() - 0.5f) * s.directionVariation;
    p.speed = s.startVelocity + random01() * s.velocityVariation;
    p.alpha = std::clamp(s.startOpacity + random01() * s.opacityVariation, 0.0f, 1.0f);
    p.scale = std::max(0.0f, s.startScale + random01() * s.scaleVariation);
    p.rotation = (random01() - 0.5f) * s.rotationVariation;
    if (s.facesEmitter) {
        float dx = p.x - e->x, dy = p.y - e->y;
        // A particle exactly on the emitter has no direction away from it, so the emitter's own
        // direction stands in.
        float away = (dx != 0 || dy != 0) ? headingOf(dx, dy) : e->direction;
        // Turns the top back towards the emitter: a particle to its right is at heading 90, and
        // 270 points left. The random rotation stays on top of this.
        p.rotation += away + 180;
    }
    // Comes last because it replaces both the random rotation and the facing. A particle at rest
    // has no motion to follow and keeps them.
    if (s.turnsAlongMotion && p.speed != 0) p.rotation = p.heading;

    float w = s.imageWidth, h = s.imageHeight;
    // One missing side is enough to replace both, so a width given without a height is not used.
    if (w <= 0 || h <= 0) {
        w = h = kDefaultImageSize;
        if (imageSize_) {
            auto [iw, ih] = imageSize_(s.image);
            if (iw > 0 && ih > 0) {
                w = static_cast<float>(iw);
                h = static_cast<float>(ih);
            }
        }
    }
    p.image = Image::create(s.image, w, h);
    p.image->anchorY = s.verticalReference;
    p.image->blendMode = s.blendMode;
    p.image->fill = s.startColor;
    // Came due between two frames: catch up to the library's clock.
    if (now_ > dueMs) step(p, now_ - dueMs);
    p.show();
    target->insert(p.image);
    particles_.push_back(std::move(p));
}

void Particles::step(Particle& p, double dtMs) {
    const ParticleSettings& s = *p.settings;
    // Cuts the step at the end of life, so the last position does not depend on the frame length:
    // at age 990 of 1000, a 16 ms step counts as 10.
    double dt = std::min(dtMs, std::max(0.0, s.lifeTimeMs - p.age));
    bool lastStep = dt < dtMs;
    float sec = static_cast<float>(dt / 1000);
    // Nominal frames, not real ones: 50 ms is 3 of them.
    float frames = static_cast<float>(dt * kNominalFps / 1000);

    float speed = p.speed + s.velocityChange * frames;
    // Stops braking at zero: speed 2 with a change of -1 over 3 frames gives 0, not -1. A particle
    // already moving backwards is exempt and keeps gaining speed.
    if (s.velocityChange < 0 && p.speed >= 0) speed = std::max(0.0f, speed);
    // Two factors of 60 turn px per frame per frame into px/s: a weight of 0.06 over 3 frames adds
    // 10.8 px/s.
    float fall = p.fall + s.weight * static_cast<float>(kNominalFps) * frames;
    // Mean of the old and new speeds: exact for a steady change, so the path
    // does not depend on the frame rate.
    float v = (p.speed + speed) / 2, vf = (p.fall + fall) / 2;
    float h = radians(p.heading);
    p.x += v * std::sin(h) * sec;
    p.y += (-v * std::cos(h) + vf) * sec;
    p.speed = speed;
    p.fall = fall;

    // Splits a step that crosses the fade-out delay: at age 90 with a delay of 100, a 16 ms step
    // fades in for 10 ms and out for 6.
    double fadingIn = std::clamp(s.fadeOutDelayMs - p.age, 0.0, dt);
    double fadingOut = dt - fadingIn;
    p.alpha = std::clamp(p.alpha + s.fadeInSpeed * static_cast<float>(fadingIn / 1000), 0.0f, 1.0f);
    p.alpha =
        std::clamp(p.alpha + s.fadeOutSpeed * static_cast<float>(fadingOut / 1000), 0.0f, 1.0f);
    p.scale = std::max(0.0f, p.scale + s.scaleInSpeed * sec);

    if (s.turnsAlongMotion) {
        float vx = speed * std::sin(h), vy = -speed * std::cos(h) + fall;
        // Follows the velocity at the end of the step, fall included. At zero velocity the last
        // rotation stays.
        if (vx != 0 || vy != 0) p.rotation = headingOf(vx, vy);
    }
    // Set to the exact life time on the last step, so rounding cannot leave the age just below it
    // and delay the end in update().
    p.age = lastStep ? s.lifeTimeMs : p.age + dt;
}

bool Particles::outsideScreen(const Particle& p) const {
    if (!p.settings->removeOutsideScreen || !screen_) return false;
    // Measured on the image, so show() must have run for the current position. A picture that only
    // touches the edge still counts as inside.
    Bounds b = p.image->contentBounds();
    return b.xMax < screen_->xMin || b.xMin > screen_->xMax || b.yMax < screen_->yMin ||
           b.yMin > screen_->yMax;
}

void Particles::update(double dtMs) {
    if (!(dtMs >= 0) || !std::isfinite(dtMs)) return;
    // Must come before emitDue(): emit() already brings new particles up to the clock, and
    // stepping them here as well would move them twice.
    for (auto& p : particles_)
        step(p, dtMs);
    now_ += dtMs;
    emitDue();

    // Copies of what the listeners need, because the particle is erased before they are called.
    struct Ended {
        std::weak_ptr<Emitter> emitter;
        float x, y, scale;
    };
    std::vector<Ended> ended;
    std::erase_if(particles_, [&](Particle& p) {
        // Removed with its layer by someone else: gone, but it did not end.
        if (p.image->isDestroyed()) return true;
        p.show();
        if (p.age < p.settings->lifeTimeMs && !outsideScreen(p)) return false;
        ended.push_back({p.emitter, p.x, p.y, p.scale});
        p.image->removeSelf();
        return true;
    });
    // Listeners run last: they may start emitters or clear everything.
    for (const auto& end : ended) {
        // An earlier listener in this loop may have removed the emitter; its remaining ends are
        // then not reported.
        auto e = end.emitter.lock();
        if (!e) continue;
        // Calls a copy, so the listener may replace itself while running.
        if (auto fn = e->onEnd) fn(end.x, end.y, end.scale);
    }
}

void Particles::dropEmitter(const std::string& name) {
    auto it = emitters_.find(name);
    if (it == emitters_.end()) return;
    Emitter* e = it->second.get();
    // Particles are taken out one by one because they may sit in a separate layer, which removing
    // the emitter's group would not touch. No end listener is called for them.
    std::erase_if(particles_, [&](const Particle& p) {
        if (p.emitter.lock().get() != e) return false;
        p.image->removeSelf();
        return true;
    });
    e->group->removeSelf();
    emitters_.erase(it);
    // Has to follow the erase: while the map still owned the emitter, none of its bursts could
    // have expired.
    std::erase_if(bursts_, [](const Burst& b) { return b.emitter.expired(); });
}

// The clock, generator, screen bounds and image-size function are kept, so repeating a show after
// this needs setSeed() again. End listeners are not called.
void Particles::clear() {
    // Take everything first: removing objects may call their onDestroy.
    auto particles = std::move(particles_);
    auto emitters = std::move(emitters_);
    particles_.clear();
    emitters_.clear();
    bursts_.clear();
    types_.clear();
    for (auto& p : particles)
        p.image->removeSelf();
    for (auto& [name, e] : emitters)
        e->group->removeSelf();
}

}  // namespace engine
