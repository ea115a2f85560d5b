#include "engine/render/Animation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/SpriteRenderer.h"
#include "engine/render/UI.h"
#include "engine/scene/World.h"

namespace engine {

std::span<const char* const> enumNames(AnimProperty) {
    static constexpr std::array<const char*, 13> n{"PositionX", "PositionY", "PositionZ", "ScaleX", "ScaleY",
                                                   "ScaleZ",    "RotationZ", "ColorR",    "ColorG", "ColorB",
                                                   "Alpha",     "AnchoredX", "AnchoredY"};
    return n;
}

std::span<const char* const> enumNames(WrapMode) {
    static constexpr std::array<const char*, 4> n{"Once", "Loop", "PingPong", "ClampForever"};
    return n;
}

// ---- clips ----------------------------------------------------------------------------------

float AnimationTrack::evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    const auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    const float span = b.time - a.time;
    if (!(span > 0)) return b.value;
    return a.value + (b.value - a.value) * ((t - a.time) / span);
}

float AnimationClip::duration() const {
    if (length > 0) return length;
    float last = 0;
    for (const auto& track : tracks)
        for (const auto& k : track.keys) last = std::max(last, k.time);
    return last;
}

namespace {

// The colour a colour track drives: the first of these the object has.
Color* colorOf(Object& o) {
    if (auto* s = o.getComponent<SpriteRenderer>()) return &s->color;
    if (auto* i = o.getComponent<UIImage>()) return &i->color;
    if (auto* t = o.getComponent<UIText>()) return &t->color;
    if (auto* m = o.getComponent<TextMesh>()) return &m->color;
    return nullptr;
}

// Replaces the z angle of a local rotation, keeping its x and y angles.
Quat withZAngle(Quat q, float zDeg) {
    const float sinx = 2 * (q.w * q.x - q.y * q.z);
    const float x = std::abs(sinx) >= 1 ? std::copysign(90.0f, sinx) : std::asin(sinx) * kRad2Deg;
    const float y = std::atan2(2 * (q.w * q.y + q.x * q.z), 1 - 2 * (q.x * q.x + q.y * q.y)) * kRad2Deg;
    return Quat::euler(x, y, zDeg);
}

void apply(Object& o, AnimProperty p, float v) {
    Transform& t = o.transform();
    switch (p) {
        case AnimProperty::PositionX:
            t.localPosition.x = v;
            break;
        case AnimProperty::PositionY:
            t.localPosition.y = v;
            break;
        case AnimProperty::PositionZ:
            t.localPosition.z = v;
            break;
        case AnimProperty::ScaleX:
            t.localScale.x = v;
            break;
        case AnimProperty::ScaleY:
            t.localScale.y = v;
            break;
        case AnimProperty::ScaleZ:
            t.localScale.z = v;
            break;
        case AnimProperty::RotationZ:
            t.localRotation = withZAngle(t.localRotation, v);
            break;
        case AnimProperty::ColorR:
        case AnimProperty::ColorG:
        case AnimProperty::ColorB:
        case AnimProperty::Alpha:
            if (Color* c = colorOf(o)) {
                if (p == AnimProperty::ColorR)
                    c->r = v;
                else if (p == AnimProperty::ColorG)
                    c->g = v;
                else if (p == AnimProperty::ColorB)
                    c->b = v;
                else
                    c->a = v;
            }
            break;
        case AnimProperty::AnchoredX:
        case AnimProperty::AnchoredY:
            if (auto* r = o.getComponent<RectTransform>()) {
                if (p == AnimProperty::AnchoredX)
                    r->anchoredPosition.x = v;
                else
                    r->anchoredPosition.y = v;
            }
            break;
    }
}

// The clip time a state shows, after its wrap mode.
float sampleTime(const AnimationState& s) {
    const float len = s.length();
    switch (s.clip->wrapMode) {
        case WrapMode::Loop:
            if (!(len > 0)) return 0;
            return std::fmod(std::fmod(s.time, len) + len, len);
        case WrapMode::PingPong: {
            if (!(len > 0)) return 0;
            const float m = std::fmod(std::fmod(s.time, 2 * len) + 2 * len, 2 * len);
            return m <= len ? m : 2 * len - m;
        }
        case WrapMode::Once:
        case WrapMode::ClampForever:
            break;
    }
    return std::clamp(s.time, 0.0f, len);
}

}  // namespace

void AnimationClip::sample(Object& root, float t) const {
    for (const auto& track : tracks) {
        if (track.keys.empty()) continue;
        Transform* target = track.path.empty() ? &root.transform() : root.transform().find(track.path);
        if (!target) continue;  // a missing child is skipped, as a missing curve target would be
        apply(target->object(), track.property, track.evaluate(t));
    }
}

// ---- the component ----------------------------------------------------------------------------

namespace {
// The clips a component can play, default first, one per name.
std::vector<Asset<AnimationClip>> knownClips(const Animation& a) {
    std::vector<Asset<AnimationClip>> out;
    auto add = [&](const Asset<AnimationClip>& c) {
        if (!c) return;
        for (const auto& o : out)
            if (o->name == c->name) return;
        out.push_back(c);
    };
    add(a.clip);
    for (const auto& c : a.clips) add(c);
    return out;
}
}  // namespace

// The states follow the clip fields, which scenes and code may change at any time; a clip that
// stays keeps its state (time and flag).
void Animation::ensureStates() {
    if (builtClip_ != clip || builtClips_ != clips) rebuildStates();
}

void Animation::rebuildStates() {
    statesHandedOut_ = false;  // the states move: pointers to the old ones are no longer valid
    builtClip_ = clip;
    builtClips_ = clips;
    const auto known = knownClips(*this);
    std::vector<AnimationState> next;
    next.reserve(known.size());
    for (const auto& c : known) {
        auto it =
            std::find_if(states_.begin(), states_.end(), [&](const AnimationState& s) { return s.name == c->name; });
        if (it != states_.end()) {
            next.push_back(std::move(*it));
            next.back().clip = c;
        } else {
            AnimationState s;
            s.name = c->name;
            s.clip = c;
            next.push_back(std::move(s));
        }
    }
    states_ = std::move(next);
}

int Animation::clipCount() const {
    return static_cast<int>(knownClips(*this).size());
}

AnimationState* Animation::state(const std::string& name) {
    AnimationState* s = findState(name);
    if (s) {
        // The caller may enable it through the pointer at any time.
        statesHandedOut_ = true;
        watchStates();
    }
    return s;
}

AnimationState* Animation::findState(const std::string& name) {
    ensureStates();
    const std::string& wanted = name.empty() ? (clip ? clip->name : name) : name;
    if (name.empty() && !clip) return nullptr;
    for (auto& s : states_)
        if (s.name == wanted) return &s;
    return nullptr;
}

bool Animation::play(const std::string& name) {
    AnimationState* target = findState(name);
    if (!target) return false;
    watchStates();
    for (auto& s : states_) {
        s.enabled = false;
        s.time = 0;
    }
    target->enabled = true;
    // The first pose now, so an object never shows a frame of the pose before its clip.
    target->clip->sample(gameObject(), sampleTime(*target));
    return true;
}

void Animation::stop() {
    for (auto& s : states_) {
        s.enabled = false;
        s.time = 0;
    }
}

void Animation::stop(const std::string& name) {
    if (AnimationState* s = findState(name)) {
        s->enabled = false;
        s->time = 0;
    }
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.enabled; });
}

bool Animation::isPlaying(const std::string& name) const {
    return std::any_of(states_.begin(), states_.end(),
                       [&](const AnimationState& s) { return s.enabled && s.name == name; });
}

void Animation::sample() {
    ensureStates();
    for (const auto& s : states_)
        if (s.enabled) s.clip->sample(gameObject(), sampleTime(s));
}

void Animation::onEnable() {
    if (playAutomatically && clip) play();
}

void Animation::onDisable() {
    stop();
}

void Animation::watchStates() {
    setUpdating(true);
}

void Animation::update() {
    ensureStates();
    // Most animations have played out and wait to be played again (or to go with their object):
    // they need nothing more, not even a look at their states, and leave the frame's pass until
    // they are played or a state is handed out (a clip changed meanwhile is seen then).
    if (std::none_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.enabled; })) {
        if (!statesHandedOut_) setUpdating(false);
        return;
    }
    const Clock& c = world().clock();
    const float dt = unscaledTime ? c.unscaledDeltaTime : c.deltaTime;
    for (auto& s : states_) {
        if (!s.enabled) continue;
        s.time += dt * s.speed;
        s.clip->sample(gameObject(), sampleTime(s));
        if (s.clip->wrapMode == WrapMode::Once && (s.time >= s.length() || (s.speed < 0 && s.time <= 0))) {
            s.enabled = false;
            s.time = 0;
        }
    }
}

}  // namespace engine
