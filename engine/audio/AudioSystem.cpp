#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/World.h"

namespace engine {

namespace {

// Clip positions within this many frames of the end count as the end: the fixed step does not
// divide a second exactly in binary, and a voice should not outlive its clip by a frame.
constexpr double kEndSlack = 1e-6;

float sanitizeVolume(float v) {
    return v > 0 ? v : 0.0f;
}  // also maps NaN to silence

bool playable(const AudioClip& c) {
    return c.sampleRate > 0 && c.channels > 0 && c.frames() > 0;
}

}  // namespace

AudioSystem::VoiceId AudioSystem::start(Asset<AudioClip> clip, float volume, bool loop, Handle source,
                                        AudioEventKind kind) {
    if (!clip) return 0;
    volume = sanitizeVolume(volume);
    record(kind, clip->name, volume, source);
    if (!playable(*clip)) return 0;  // it was asked for, but there is nothing to hear
    std::lock_guard lock(mutex_);
    const VoiceId id = next_++;
    voices_.push_back(Voice{id, std::move(clip), 0, volume, loop, source});
    return id;
}

AudioSystem::VoiceId AudioSystem::startAt(Asset<AudioClip> clip, float volume, float pan, Vec3 position) {
    if (!clip) return 0;
    volume = sanitizeVolume(volume);
    pan = pan == pan ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    record(AudioEventKind::AtPoint, clip->name, volume, Handle{}, pan, position);
    if (!playable(*clip)) return 0;
    std::lock_guard lock(mutex_);
    const VoiceId id = next_++;
    voices_.push_back(Voice{id, std::move(clip), 0, volume, false, Handle{}, pan});
    return id;
}

void AudioSystem::stop(VoiceId id) {
    if (id == 0) return;
    Voice stopped;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
        if (it == voices_.end()) return;
        stopped = std::move(*it);
        voices_.erase(it);
    }
    record(AudioEventKind::Stop, stopped.clip->name, stopped.volume, stopped.source);
}

void AudioSystem::record(AudioEventKind kind, const std::string& clip, float volume, Handle source, float pan,
                         Vec3 position) {
    AudioEvent e{kind, clip, volume, 0, 0, source, pan, position};
    if (World* w = World::current()) {
        e.frame = w->clock().frameCount;
        e.unscaledTime = w->clock().unscaledTime;
    }
    if (events_.size() >= kMaxEvents) events_.pop_front();
    events_.push_back(std::move(e));
}

void AudioSystem::stopAllOf(Handle source) {
    if (source.empty()) return;
    std::vector<VoiceId> ids;
    {
        std::lock_guard lock(mutex_);
        for (const auto& v : voices_)
            if (v.source == source) ids.push_back(v.id);
    }
    for (VoiceId id : ids) stop(id);
}

void AudioSystem::setVolume(VoiceId id, float volume) {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_)
        if (v.id == id) v.volume = sanitizeVolume(volume);
}

void AudioSystem::setLoop(VoiceId id, bool loop) {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_)
        if (v.id == id) v.loop = loop;
}

bool AudioSystem::isPlaying(VoiceId id) const {
    if (id == 0) return false;
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
}

std::size_t AudioSystem::voiceCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

namespace {

// Adds `frames` frames of a voice over `data` (the clip's samples, each times `unit`) to out,
// advancing *position; the body of the mix for either form of clip.
template <class Sample>
void mixVoice(const Sample* data, float unit, int n, int ch, double step, bool loop, float gl, float gr,
              double* position, float* out, int frames) {
    auto at = [&](int frame, int channel) {
        return static_cast<float>(data[static_cast<std::size_t>(frame) * ch + channel]) * unit;
    };
    double p = *position;
    for (int i = 0; i < frames; ++i) {
        if (p >= n) {
            if (!loop) break;
            p = std::fmod(p, n);
        }
        const int i0 = static_cast<int>(p);
        const float frac = static_cast<float>(p - i0);
        // The sample after the last is the first again for a loop, so the seam is seamless.
        const int i1 = i0 + 1 < n ? i0 + 1 : (loop ? 0 : n - 1);
        const float l = at(i0, 0) + (at(i1, 0) - at(i0, 0)) * frac;
        const float r = ch >= 2 ? at(i0, 1) + (at(i1, 1) - at(i0, 1)) * frac : l;
        out[2 * i] += l * gl;
        out[2 * i + 1] += r * gr;
        p += step;
    }
    *position = p;
}

}  // namespace

void AudioSystem::mix(float* out, int frames, int sampleRate) {
    if (!out || frames <= 0) return;
    std::fill(out, out + 2 * static_cast<std::size_t>(frames), 0.0f);
    if (sampleRate <= 0) return;
    std::lock_guard lock(mutex_);
    for (auto& v : voices_) {
        const AudioClip& c = *v.clip;
        const int n = c.frames();
        const double step = static_cast<double>(c.sampleRate) / sampleRate;
        // Balance: the centre keeps both sides whole; a side fades the other out.
        const float gl = v.volume * (v.pan > 0 ? 1 - v.pan : 1.0f);
        const float gr = v.volume * (v.pan < 0 ? 1 + v.pan : 1.0f);
        if (c.samples.empty())
            mixVoice(c.pcm16.data(), AudioClip::kPcm16Step, n, c.channels, step, v.loop, gl, gr, &v.position, out,
                     frames);
        else
            mixVoice(c.samples.data(), 1.0f, n, c.channels, step, v.loop, gl, gr, &v.position, out, frames);
        if (v.loop && v.position >= n) v.position = std::fmod(v.position, n);
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.position >= v.clip->frames(); });
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioSystem::advance(double seconds) {
    if (!(seconds > 0)) return;
    std::lock_guard lock(mutex_);
    for (auto& v : voices_) {
        const double n = v.clip->frames();
        v.position += seconds * v.clip->sampleRate;
        if (v.loop && v.position >= n) v.position = std::fmod(v.position, n);
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.position >= v.clip->frames() - kEndSlack; });
}

}  // namespace engine
