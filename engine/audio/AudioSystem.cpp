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
    auto stream = openStream(*clip);
    std::lock_guard lock(mutex_);
    const VoiceId id = next_++;
    voices_.push_back(Voice{id, std::move(clip), 0, volume, loop, source, 0, std::move(stream)});
    return id;
}

AudioSystem::VoiceId AudioSystem::startAt(Asset<AudioClip> clip, float volume, float pan, Vec3 position) {
    if (!clip) return 0;
    volume = sanitizeVolume(volume);
    pan = pan == pan ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    record(AudioEventKind::AtPoint, clip->name, volume, Handle{}, pan, position);
    if (!playable(*clip)) return 0;
    auto stream = openStream(*clip);
    std::lock_guard lock(mutex_);
    const VoiceId id = next_++;
    voices_.push_back(Voice{id, std::move(clip), 0, volume, false, Handle{}, pan, std::move(stream)});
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

std::unique_ptr<AudioSystem::StreamWindow> AudioSystem::openStream(const AudioClip& clip) {
    if (!clip.stream) return nullptr;
    auto w = std::make_unique<StreamWindow>();
    w->reader = clip.stream->open();
    w->frames.resize(static_cast<std::size_t>(kStreamWindow) * clip.channels);
    w->head.resize(static_cast<std::size_t>(clip.channels));
    return w;
}

namespace {

// A clip held in memory: sample `channel` of `frame` is data[frame * ch + channel] * unit.
template <class Sample>
struct HeldFrames {
    const Sample* data;
    float unit;
    int ch;
    float operator()(int frame, int channel) const {
        return static_cast<float>(data[static_cast<std::size_t>(frame) * ch + channel]) * unit;
    }
};

// A streamed clip, read through a voice's window. The mix asks for frames in order (each frame
// and the one after it), so a new window starts one frame back, with that frame kept, and the
// reader goes on from where it stopped; the loop's seam reads frame 0 from the kept head.
template <class Window>
struct StreamedFrames {
    Window* w;
    int n;
    int ch;
    float operator()(int frame, int channel) const {
        if (frame >= w->start && frame < w->start + w->count)
            return w->frames[static_cast<std::size_t>(frame - w->start) * ch + channel] * AudioClip::kPcm16Step;
        if (frame == 0) {
            if (!w->hasHead) {
                w->reader->read(0, 1, w->head.data());
                w->hasHead = true;
            }
            return w->head[channel] * AudioClip::kPcm16Step;
        }
        refill(frame);
        return operator()(frame, channel);
    }
    void refill(int frame) const {
        const int from = frame - 1;  // frame > 0 here
        const int count = std::min(static_cast<int>(w->frames.size()) / ch, n - from);
        const auto chs = static_cast<std::size_t>(ch);
        if (w->count > 0 && from == w->start + w->count - 1) {
            // Carrying on: the last frame held becomes the first, the rest is read anew.
            std::copy_n(w->frames.begin() + static_cast<std::ptrdiff_t>((w->count - 1) * chs), chs, w->frames.begin());
            if (count > 1) w->reader->read(from + 1, count - 1, w->frames.data() + chs);
        } else {
            w->reader->read(from, count, w->frames.data());
        }
        w->start = from;
        w->count = count;
    }
};

// Adds `frames` frames of a voice over the clip's `n` frames (`at(frame, channel)`, -1..1) to
// out, advancing *position; the body of the mix for every form of clip.
template <class Frames>
void mixVoice(const Frames& at, int n, int ch, double step, bool loop, float gl, float gr, double* position, float* out,
              int frames) {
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
        if (v.stream)
            mixVoice(StreamedFrames<StreamWindow>{v.stream.get(), n, c.channels}, n, c.channels, step, v.loop, gl, gr,
                     &v.position, out, frames);
        else if (c.samples.empty())
            mixVoice(HeldFrames<std::int16_t>{c.pcm16.data(), AudioClip::kPcm16Step, c.channels}, n, c.channels, step,
                     v.loop, gl, gr, &v.position, out, frames);
        else
            mixVoice(HeldFrames<float>{c.samples.data(), 1.0f, c.channels}, n, c.channels, step, v.loop, gl, gr,
                     &v.position, out, frames);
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
