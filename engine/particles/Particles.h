#pragma once
// Particle emitters: named emitters shoot named particle types as Image objects
// into the display tree. Everything moves on the library's own clock, advanced
// by update(dtMs), and every random draw comes from one seeded generator, so a
// show replays exactly on a manual clock.
//
// Conventions
// - Directions and angles are degrees, clockwise on screen, 0 = straight up,
//   90 = right, 180 = down (the same sense as DisplayObject::rotation).
// - Speeds are px per second; accelerations are given per frame of a nominal
//   60 frames a second (kNominalFps), whatever the real frame rate is.
// - A "variation" of a magnitude adds a random amount from 0 to the variation
//   to the start value; a "variation" of an angle spreads it evenly around the
//   base angle (360 = any direction).
// - Positions are in the coordinates of the group that holds the particles
//   (the emitter's group, or the layer given at creation). The emitter's group
//   is the particles' layer: leave it at the origin of its parent unless the
//   whole effect should move.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/display/DisplayObject.h"

namespace engine {

enum class EmissionShape {
    Point = 0,  // at the emitter
    Line = 1,   // anywhere on a line through the emitter, across its direction,
                // reaching emissionRadius to either side
    Ring = 2,   // on a circle of emissionRadius around the emitter
};

// A particle type. Every field has the value that "not set" means.
struct ParticleSettings {
    std::string image;      // resolved path of the picture
    float imageWidth = 0;   // px; 0 (either) = size from the image-size function,
    float imageHeight = 0;  //   else 32 x 32

    float startVelocity = 0;      // px/s along the particle's heading
    float velocityVariation = 0;  // px/s, 0..v added
    // px/s gained per nominal frame (-1 = -60 px/s each second). A negative
    // change brings a moving particle to rest; it never turns it back.
    float velocityChange = 0;
    float directionVariation = 0;  // degrees, spread around the base heading

    float startOpacity = 1;      // 0..1
    float opacityVariation = 0;  // 0..v added
    float fadeInSpeed = 0;       // opacity per second before fadeOutDelayMs
    float fadeOutSpeed = 0;      // opacity per second from then on (negative fades)
    double fadeOutDelayMs = 0;   // age at which fading in gives way to fading out

    float startScale = 1;
    float scaleVariation = 0;  // 0..v added
    float scaleInSpeed = 0;    // scale per second (never below 0)

    // Downward pull in px per nominal frame per frame (0.06 = 216 px/s^2).
    float weight = 0;

    float rotationVariation = 0;  // degrees, start rotation spread around 0

    double lifeTimeMs = 1000;
    // Ends the particle once its picture lies wholly outside the screen
    // rectangle (setScreenBounds); nothing is removed while none is set.
    bool removeOutsideScreen = false;

    EmissionShape emissionShape = EmissionShape::Point;
    float emissionRadius = 0;  // px (half length of a Line, radius of a Ring)
    // Ring only: degrees between consecutive particles of one emission,
    // starting at a random angle; 0 = every particle at a random angle.
    float emissionStep = 0;

    // true: the base heading is the emitter's direction. false: a Ring's
    // particles head outwards from its centre (Point and Line keep the
    // emitter's direction either way).
    bool followsEmitterDirection = true;
    // The picture's top side points at the emitter when it is emitted.
    bool facesEmitter = false;
    // The picture's top side turns along the particle's motion every frame.
    bool turnsAlongMotion = false;

    Color startColor;  // tint of the picture
    BlendMode blendMode = BlendMode::Normal;
    // Vertical reference point of the picture: 0 top, 0.5 centre, 1 bottom
    // at the particle's position.
    float verticalReference = 0.5f;
};

class Particles {
  public:
    static constexpr double kNominalFps = 60;
    using ImageSizeFunction = std::function<std::pair<int, int>(const std::string& file)>;
    // Called when a particle ends (life over or off screen) with its last
    // position (x, y in the coordinates of the group that held it) and scale.
    using EndListener = std::function<void(float x, float y, float scale)>;

    Particles();
    ~Particles();  // clear()
    Particles(const Particles&) = delete;
    Particles& operator=(const Particles&) = delete;

    void setSeed(std::uint32_t seed);
    // Pixel size of a picture, for types without imageWidth/imageHeight.
    void setImageSizeFunction(ImageSizeFunction fn);
    // The screen in content coordinates, for removeOutsideScreen.
    void setScreenBounds(const Bounds& screen);

    // Makes an emitter at (x, y) heading `directionDeg`, and gives its group
    // for the caller to place. Particles go into that group, or into
    // `particleLayer` when one is given. A name in use is replaced (the old
    // emitter, its particles and pending emissions go).
    GroupPtr createEmitter(const std::string& name, float x, float y, float directionDeg,
                           GroupPtr particleLayer = nullptr);
    // The emitter's group, or null for an unknown name.
    GroupPtr emitterGroup(const std::string& name) const;
    // Moves where the emitter emits next; living particles stay where they are.
    bool setEmitterPosition(const std::string& name, float x, float y);
    // Called at every start() of the emitter (the caller plays the sound).
    bool setEmitSound(const std::string& name, std::function<void()> onEmitSound);
    bool setEndListener(const std::string& name, EndListener listener);

    // Makes (or replaces) a particle type. Refused with a logged reason when
    // the image is empty, a size or the life time is negative or not a number,
    // or the shape is unknown. Living particles keep the settings they were
    // emitted with.
    bool createParticleType(const std::string& name, const ParticleSettings& settings);
    bool setStartColor(const std::string& type, const Color& color);
    // The settings of a type, or null.
    const ParticleSettings* particleType(const std::string& name) const;

    // Each start() of the emitter emits `count` particles of the type, `delayMs`
    // after the start, all at once (durationMs 0) or evenly over durationMs.
    // The type is looked up when it emits, so changes to it apply to the next
    // emission. Refused for unknown names and negative or non-number values.
    bool attach(const std::string& emitter, const std::string& type, int count,
                double durationMs = 0, double delayMs = 0);

    // One emission of every attached type; what is due at once (delay 0)
    // appears before this returns.
    bool start(const std::string& emitter);

    // Advances the clock by dtMs (negative or not-a-number does nothing):
    // moves, fades, scales and turns every particle, emits what has come due,
    // removes the particles that ended and then calls their end listeners.
    void update(double dtMs);

    // Removes every emitter (and its group), particle type, particle and
    // pending emission.
    void clear();

    // Living particles, of every emitter.
    std::size_t particleCount() const;

  private:
    struct Emitter;
    struct Particle;
    struct Burst;

    void emitDue();
    void emit(Burst& burst, double dueMs);
    void step(Particle& p, double dtMs);
    bool outsideScreen(const Particle& p) const;
    void dropEmitter(const std::string& name);
    float random01();

    std::mt19937 rng_;
    ImageSizeFunction imageSize_;
    std::optional<Bounds> screen_;
    double now_ = 0;
    std::map<std::string, std::shared_ptr<Emitter>> emitters_;
    std::map<std::string, std::shared_ptr<const ParticleSettings>> types_;
    std::vector<Burst> bursts_;
    std::vector<Particle> particles_;
};

}  // namespace engine
