#pragma once
// Animation clips: keyframed tracks of position, scale, rotation and colour/alpha, played on an
// object and its children by name. Clips are data (scene files list them under "animations").
#include <string>
#include <vector>

#include "engine/scene/Fields.h"

namespace engine {

enum class AnimProperty {
    PositionX,
    PositionY,
    PositionZ,  // local position
    ScaleX,
    ScaleY,
    ScaleZ,     // local scale
    RotationZ,  // local rotation about z, degrees
    ColorR,
    ColorG,
    ColorB,
    Alpha,  // sprite, image, text or text mesh colour
    AnchoredX,
    AnchoredY  // a RectTransform's anchored position
};
std::span<const char* const> enumNames(AnimProperty);

enum class WrapMode { Once, Loop, PingPong, ClampForever };
std::span<const char* const> enumNames(WrapMode);

struct Keyframe {
    float time = 0;
    float value = 0;
    template <class V>
    static void fields(V& v) {
        v("time", &Keyframe::time);
        v("value", &Keyframe::value);
    }
};

struct AnimationTrack {
    std::string path;  // '/'-path of a child from the animated object; empty: the object itself
    AnimProperty property = AnimProperty::PositionX;
    std::vector<Keyframe> keys;  // by time; sampled with linear interpolation, held past the ends
    float evaluate(float t) const;
    template <class V>
    static void fields(V& v) {
        v("path", &AnimationTrack::path);
        v("property", &AnimationTrack::property);
        v("keys", &AnimationTrack::keys);
    }
};

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds; 0: the last key's time
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimationTrack> tracks;

    float duration() const;
    // Writes every track's value at time t into the object and its children.
    void sample(Object& root, float t) const;
    template <class V>
    static void fields(V& v) {
        v("name", &AnimationClip::name);
        v("length", &AnimationClip::length);
        v("wrapMode", &AnimationClip::wrapMode);
        v("tracks", &AnimationClip::tracks);
    }
};

struct AnimationState {
    std::string name;
    Asset<AnimationClip> clip;
    float time = 0;
    float speed = 1;
    bool enabled = false;  // playing
    float length() const { return clip ? clip->duration() : 0; }
};

// Plays clips on its object. Time advances by game time unless `unscaledTime` is set; a clip
// that plays automatically starts each time the object is enabled (so also in every clone).
// A Once clip stops, rewound, in the frame it reaches its length, after applying its last pose.
class Animation : public Behaviour<Animation> {
public:
    static constexpr const char* kTypeName = "Animation";

    // A clone takes the fields, never what the original was playing.

    Asset<AnimationClip> clip;                // the default clip
    std::vector<Asset<AnimationClip>> clips;  // every clip it can play by name
    bool playAutomatically = true;
    bool unscaledTime = false;

    template <class V>
    static void fields(V& v) {
        v("clip", &Animation::clip);
        v("clips", &Animation::clips);
        v("playAutomatically", &Animation::playAutomatically);
        v("unscaledTime", &Animation::unscaledTime);
    }

    // Starts the clip of that name from time 0 (empty name: the default clip) and applies its
    // first pose; every other clip stops and rewinds. False, and nothing changes, if unknown.
    bool play(const std::string& name = "");
    // Stopping rewinds the clip to time 0.
    void stop();
    void stop(const std::string& name);
    bool isPlaying() const;
    bool isPlaying(const std::string& name) const;
    // The state of a clip by name (empty: the default clip), or nullptr. Its time may be set; the
    // pointer holds until the clip fields change.
    AnimationState* state(const std::string& name = "");
    // Writes the current time of every enabled state into the object.
    void sample();
    // Number of clips it knows.
    int clipCount() const;

    void onEnable() override;
    void onDisable() override;  // stops and rewinds every clip
    void update() override;

private:
    void ensureStates();
    void rebuildStates();
    AnimationState* findState(const std::string& name);
    std::vector<AnimationState> states_;
    // Whether update must look at the states is whether it is in the frame's update pass. A
    // state is only enabled by play() or through a pointer from state(); once every state is off
    // and no such pointer is out, an update has nothing to do until the next play() or state(),
    // and the animation leaves the pass. Pointers go with the next rebuild.
    void watchStates();  // back into the update pass
    bool statesHandedOut_ = false;
    // The clip fields the states were built from, to rebuild only when they change.
    Asset<AnimationClip> builtClip_;
    std::vector<Asset<AnimationClip>> builtClips_;
};

}  // namespace engine
