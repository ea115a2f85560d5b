#include "app/assets/SoundGen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace runestack::assets {

namespace {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;

// A sine by table look-up with linear interpolation; phase in cycles, 0 <= phase < 1. Much cheaper
// than std::sin per sample, and its error (about 1e-6) is far below anything audible.
struct SineTable {
    static constexpr int kSize = 2048;
    float v[kSize + 1];
    SineTable() {
        for (int i = 0; i <= kSize; ++i) v[i] = static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * i / kSize));
    }
    float operator()(float phase) const {
        const float x = phase * kSize;
        const int i = static_cast<int>(x);
        return v[i] + (v[i + 1] - v[i]) * (x - static_cast<float>(i));
    }
};
// A function-local table: safe even if another file's static initialiser makes a sound.
const SineTable& sineTable() {
    static const SineTable table;
    return table;
}
float sine(float phase) {
    return sineTable()(phase);
}

float midiHz(int note) {
    return 440.0f * std::pow(2.0f, (note - 69) / 12.0f);
}

// Deterministic white noise, so that every start-up makes the same sounds.
struct Noise {
    std::uint32_t state = 0x9e3779b9u;
    float operator()() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) * (2.0f / 4294967295.0f) - 1.0f;
    }
};

// Where notes are mixed. A looping track wraps every sound that runs past its end round to the
// start, so the loop joins seamlessly however long the tails are.
struct Track {
    int channels = 1;
    int frames = 0;
    bool loop = false;
    std::vector<float> data;  // interleaved

    // A loop of the given length.
    Track(int ch, int loopFrames)
        : channels(ch), frames(loopFrames), loop(true), data(static_cast<std::size_t>(frames) * ch, 0.0f) {}
    Track(int ch, float seconds, bool looping)
        : channels(ch),
          frames(static_cast<int>(std::lround(seconds * kRate))),
          loop(looping),
          data(static_cast<std::size_t>(frames) * ch, 0.0f) {}

    // Adds a mono signal from a frame on, at the given left and right gains (a mono track takes
    // their sum).
    void mix(int first, const std::vector<float>& signal, float gl, float gr) {
        const int n = static_cast<int>(signal.size());
        int i = 0;
        while (i < n) {
            int frame = first + i;
            if (loop) {
                frame %= frames;
            } else if (frame >= frames) {
                return;
            }
            const int run = std::min(n - i, frames - frame);  // up to the end of the buffer
            if (channels == 1) {
                const float g = gl + gr;
                for (int k = 0; k < run; ++k) data[frame + k] += g * signal[i + k];
            } else {
                float* out = &data[2 * static_cast<std::size_t>(frame)];
                for (int k = 0; k < run; ++k) {
                    out[2 * k] += gl * signal[i + k];
                    out[2 * k + 1] += gr * signal[i + k];
                }
            }
            i += run;
        }
    }

    void add(int frame, float left, float right) {
        if (loop) {
            while (frame >= frames) frame -= frames;  // a tail runs past the end at most once or twice
        } else if (frame >= frames) {
            return;
        }
        if (channels == 1) {
            data[frame] += left + right;
        } else {
            data[2 * frame] += left;
            data[2 * frame + 1] += right;
        }
    }
};

struct Partial {
    float ratio = 1;  // of the note's frequency
    float gain = 1;
    float decay = 0;  // extra exponential decay, per second, on top of the voice's
};

// An additive instrument: a few partials under one envelope (linear attack, exponential decay,
// linear release after the note's length), with optional vibrato and pitch glide.
struct Voice {
    std::vector<Partial> partials{{1, 1, 0}};
    float attack = 0.005f;                  // seconds
    float decay = 0;                        // per second
    float release = 0.05f;                  // seconds
    float vibratoHz = 0, vibratoDepth = 0;  // depth as a fraction of the frequency
    float glide = 0;                        // octaves per second
    bool triangle = false;                  // partials are triangles (soft odd harmonics) instead of sines
};

// A sample of a sine (from the table) or triangle at a 32-bit fixed-point phase.
template <bool kTriangle>
float wave(const float* table, std::uint32_t phase) {
    if constexpr (kTriangle) {
        return 4.0f * std::fabs(static_cast<float>(phase) * (1.0f / 4294967296.0f) - 0.5f) - 1.0f;
    } else {
        constexpr int kShift = 32 - 11;  // 2048 table entries
        static_assert(SineTable::kSize == 1 << 11);
        const std::uint32_t idx = phase >> kShift;
        const float frac = static_cast<float>(phase & ((1u << kShift) - 1)) * (1.0f / (1u << kShift));
        return table[idx] + (table[idx + 1] - table[idx]) * frac;
    }
}

// The sound of one note of an additive voice, made a stretch at a time in order: the samples are
// the same however the note is cut into stretches. Held by value (no allocation), so that a
// player of a loop can keep, copy and restart many of them cheaply.
class NoteSound {
public:
    static constexpr int kMaxPartials = 4;

    // A note of `length` seconds at freq; frames() is 0 when it would not sound at all.
    NoteSound(double length, float freq, const Voice& v) {
        hold_ = std::max(1, static_cast<int>(std::lround(length * kRate)));
        att_ = std::max(1, static_cast<int>(std::lround(v.attack * kRate)));
        rel_ = std::max(1, static_cast<int>(std::lround(v.release * kRate)));
        // The note ends at its release, or earlier once every partial has decayed to silence.
        int frames = hold_ + rel_, audible = 0;
        for (const Partial& p : v.partials) {
            const float rate = v.decay + p.decay;
            audible =
                std::max(audible, rate > 0 ? static_cast<int>(std::log(p.gain / 1e-4f) / rate * kRate) + 1 : frames);
        }
        frames_ = std::max(0, std::min(frames, audible));
        // Per-frame frequency (in cycles per sample) only when it changes: vibrato or glide.
        varying_ = v.vibratoDepth > 0 || v.glide != 0;
        if (varying_) {
            glideStep_ = std::pow(2.0f, v.glide / kRate);
            // The vibrato's sine comes from a rotating unit vector: two multiply-adds a sample.
            turnC_ = std::cos(2 * kPi * v.vibratoHz / kRate);
            turnS_ = std::sin(2 * kPi * v.vibratoHz / kRate);
            f_ = freq / kRate;
            vibratoDepth_ = v.vibratoDepth;
        }
        triangle_ = v.triangle;
        for (const Partial& p : v.partials) {
            // Partials above the Nyquist frequency would alias into noise: leave them out.
            if (freq * p.ratio * (v.glide > 0 ? 2.0f : 1.0f) >= 0.45f * kRate) continue;
            if (partials_ == kMaxPartials) break;
            PartialState& s = partial_[partials_++];
            s.step = varying_ ? p.ratio : freq * p.ratio / kRate;
            // A varying pitch steps by the ratio times each sample's increment instead; the ratio
            // alone as a whole cycle's fraction would not fit the step.
            s.fixedStep = varying_ ? 0 : static_cast<std::uint32_t>(s.step * kCycle);
            s.fall = std::exp(-(v.decay + p.decay) / kRate);
            s.gain = p.gain;
        }
    }

    int frames() const { return frames_; }

    // Writes the next `count` samples (count <= kChunk) to out.
    void next(float* out, int count) {
        float inc[kChunk];
        if (varying_) {
            for (int k = 0; k < count; ++k) {
                const int i = i_ + k;
                // The vibrato fades in over the first 0.2 s, as a player's would.
                const float depth = vibratoDepth_ * std::min(1.0f, i / (0.2f * kRate));
                inc[k] = f_ * (1.0f + depth * vs_);
                const float c = vc_ * turnC_ - vs_ * turnS_;
                vs_ = vs_ * turnC_ + vc_ * turnS_;
                vc_ = c;
                f_ *= glideStep_;
            }
        }
        std::fill(out, out + count, 0.0f);
        for (int p = 0; p < partials_; ++p) {
            if (triangle_) {
                addPartial<true>(partial_[p], out, count, varying_ ? inc : nullptr);
            } else {
                addPartial<false>(partial_[p], out, count, varying_ ? inc : nullptr);
            }
        }
        for (int k = 0; k < count; ++k) {
            const int i = i_ + k;
            if (i < att_) out[k] *= static_cast<float>(i) / att_;
            if (i >= hold_) out[k] *= 1.0f - static_cast<float>(i - hold_) / rel_;
        }
        i_ += count;
    }

    static constexpr int kChunk = 1024;

private:
    static constexpr double kCycle = 4294967296.0;
    struct PartialState {
        float step = 0, fall = 1, gain = 0;
        std::uint32_t fixedStep = 0;
        std::uint32_t phase = 0;
    };

    // One partial added into sum. The phase is a 32-bit fixed-point fraction of a cycle that
    // wraps by itself, which keeps the loop's dependency chain to one integer add.
    template <bool kTriangle>
    static void addPartial(PartialState& s, float* sum, int count, const float* inc) {
        const float* table = sineTable().v;
        std::uint32_t phase = s.phase;
        float gain = s.gain;
        if (inc) {
            for (int k = 0; k < count; ++k) {
                phase += static_cast<std::uint32_t>(static_cast<double>(inc[k] * s.step) * kCycle);
                sum[k] += gain * wave<kTriangle>(table, phase);
                gain *= s.fall;
            }
        } else {
            for (int k = 0; k < count; ++k) {
                phase += s.fixedStep;
                sum[k] += gain * wave<kTriangle>(table, phase);
                gain *= s.fall;
            }
        }
        s.phase = phase;
        s.gain = gain;
    }

    int frames_ = 0, hold_ = 1, att_ = 1, rel_ = 1;
    int i_ = 0;  // the next sample's index
    bool varying_ = false, triangle_ = false;
    float glideStep_ = 1, turnC_ = 1, turnS_ = 0, vibratoDepth_ = 0;
    float vc_ = 1, vs_ = 0, f_ = 0;
    int partials_ = 0;
    PartialState partial_[kMaxPartials];
};

// A whole sound made in one go, a chunk at a time.
template <class Sound>
std::vector<float> wholeSignal(Sound sound) {
    std::vector<float> out(static_cast<std::size_t>(std::max(0, sound.frames())));
    for (std::size_t i = 0; i < out.size(); i += NoteSound::kChunk) {
        const int count = static_cast<int>(std::min<std::size_t>(NoteSound::kChunk, out.size() - i));
        sound.next(out.data() + i, count);
    }
    return out;
}

// The left and right gains of a note at amp, panned (equal power) on a stereo track.
std::pair<float, float> noteGains(int channels, float amp, float pan) {
    if (channels != 2) return {amp, 0.0f};
    const float a = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * kPi * 0.25f;
    return {amp * std::cos(a), amp * std::sin(a)};
}

void addNote(Track& track, double start, double length, float freq, float amp, const Voice& v, float pan = 0) {
    const NoteSound note(length, freq, v);
    if (note.frames() <= 0) return;
    const auto [gl, gr] = noteGains(track.channels, amp, pan);
    track.mix(static_cast<int>(std::lround(start * kRate)), wholeSignal(note), gl, gr);
}

void normalise(std::vector<float>& samples, float peak) {
    float m = 0;
    for (float s : samples) m = std::max(m, std::fabs(s));
    if (m > 0) {
        const float k = peak / m;
        for (float& s : samples) s *= k;
    }
}

// A short fade at the end of an effect, so that a tail cut off by the clip's end does not click.
void fadeOut(Track& t, float seconds) {
    const int n = std::min(t.frames, static_cast<int>(seconds * kRate));
    for (int i = 0; i < n; ++i) t.data[t.frames - 1 - i] *= static_cast<float>(i) / n;
}

engine::AudioClip finishEffect(std::string_view id, Track& t) {
    fadeOut(t, 0.005f);
    normalise(t.data, 0.7f);
    engine::AudioClip clip;
    clip.name = std::string(id);
    clip.sampleRate = kRate;
    clip.channels = 1;
    clip.samples = std::move(t.data);
    clip.toPcm16();  // half the memory; far below what anyone hears
    return clip;
}

// ---------------------------------------------------------------------------------------------
// Effects.

const Voice kBell{{{1, 1, 0}, {2, 0.35f, 4}, {3, 0.15f, 8}, {4.2f, 0.06f, 14}}, 0.002f, 5.0f, 0.05f};
const Voice kPluck{{{1, 1, 0}, {2, 0.5f, 6}, {3, 0.25f, 10}}, 0.003f, 4.0f, 0.05f};

Track chime() {
    Track t(1, 0.75f, false);
    const int notes[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i) addNote(t, 0.05 * i, 0.35, midiHz(notes[i]), i == 3 ? 0.6f : 0.45f, kBell);
    // A faint shimmer an octave and a fifth above the last note.
    addNote(t, 0.17, 0.3, midiHz(103), 0.08f, Voice{{{1, 1, 0}}, 0.01f, 7.0f, 0.1f});
    return t;
}

Track gameOver() {
    Track t(1, 1.7f, false);
    Voice lead{{{1, 1, 0}, {3, 0.3f, 1}, {5, 0.12f, 2}}, 0.01f, 1.2f, 0.08f};
    lead.vibratoHz = 5.5f;
    lead.vibratoDepth = 0.006f;
    const int notes[] = {67, 64, 60};
    for (int i = 0; i < 3; ++i) addNote(t, 0.24 * i, 0.2, midiHz(notes[i]), 0.5f, lead);
    Voice last = lead;
    last.glide = -0.3f;
    last.decay = 1.6f;
    last.release = 0.3f;
    addNote(t, 0.72, 0.65, midiHz(55), 0.5f, last);
    addNote(t, 0.72, 0.65, midiHz(48), 0.35f, last);
    return t;
}

// A dull landing: a sine that drops in pitch under a fast decay, with a soft click on top.
Track thud(float base, float sweep, float length, float decay) {
    Track t(1, length, false);
    Noise noise;
    float phase = 0, lp = 0;
    for (int i = 0; i < t.frames; ++i) {
        const float s = static_cast<float>(i) / kRate;
        const float f = base + sweep * std::exp(-s * 35.0f);
        phase += f / kRate;
        phase -= static_cast<float>(static_cast<int>(phase));
        lp += 0.25f * (noise() - lp);
        const float attack = std::min(1.0f, s / 0.001f);
        t.data[i] = attack * (sine(phase) * std::exp(-s * decay) + 0.35f * lp * std::exp(-s * 300.0f));
    }
    return t;
}

Track click(float freq, float decay, float length) {
    Track t(1, length, false);
    Noise noise;
    for (int i = 0; i < t.frames; ++i) {
        const float s = static_cast<float>(i) / kRate;
        const float ph1 = freq * s, ph2 = 2 * freq * s;
        const float tone = sine(ph1 - std::floor(ph1)) + 0.35f * sine(ph2 - std::floor(ph2));
        const float attack = std::min(1.0f, s / 0.0005f);
        t.data[i] = attack * (tone * std::exp(-s * decay) + 0.25f * noise() * std::exp(-s * 900.0f));
    }
    return t;
}

Track pop() {
    Track t(1, 0.12f, false);
    Voice v{{{1, 1, 0}, {2, 0.2f, 20}}, 0.002f, 40.0f, 0.02f};
    v.glide = 5.0f;
    addNote(t, 0, 0.09, 600, 1.0f, v);
    return t;
}

Track blip() {
    Track t(1, 0.08f, false);
    Voice v{{{1, 1, 0}, {3, 0.2f, 0}}, 0.002f, 30.0f, 0.015f};
    v.glide = 4.0f;
    v.triangle = true;
    addNote(t, 0, 0.06, 520, 1.0f, v);
    return t;
}

// A whoosh: noise through a resonant band-pass whose centre sweeps down.
Track whoosh() {
    Track t(1, 0.36f, false);
    Noise noise;
    float low = 0, band = 0;
    for (int i = 0; i < t.frames; ++i) {
        const float s = static_cast<float>(i) / kRate;
        const float fc = 300.0f + 2400.0f * std::exp(-s * 9.0f);
        const float fk = 2.0f * std::sin(kPi * fc / kRate);
        const float high = noise() - low - 0.5f * band;
        band += fk * high;
        low += fk * band;
        const float env = std::min(1.0f, s / 0.05f) * std::exp(-std::max(0.0f, s - 0.05f) * 9.0f);
        t.data[i] = band * env;
    }
    return t;
}

Track levelUp() {
    Track t(1, 1.0f, false);
    const int notes[] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; ++i) addNote(t, 0.07 * i, 0.2, midiHz(notes[i]), 0.45f, kPluck);
    for (int n : {84, 88, 91}) addNote(t, 0.36, 0.45, midiHz(n), 0.22f, kBell);
    return t;
}

// ---------------------------------------------------------------------------------------------
// Music. Notes are placed in beats; the loop's length is a whole number of bars. A loop is a
// score (every sound, where it starts and how it is panned, and the echo over them), which can
// be made whole or played as a stream that makes each stretch as it is heard: the same samples.

// A kick drum: a sine falling in pitch under a fast decay.
class KickSound {
public:
    explicit KickSound(float amp) : amp_(amp) {}
    int frames() const { return static_cast<int>(0.3f * kRate); }
    void next(float* out, int count) {
        for (int k = 0; k < count; ++k, ++i_) {
            const float s = static_cast<float>(i_) / kRate;
            phase_ += (48.0f + 90.0f * std::exp(-s * 30.0f)) / kRate;
            phase_ -= static_cast<float>(static_cast<int>(phase_));
            out[k] = amp_ * std::min(1.0f, s / 0.002f) * std::exp(-s * 10.0f) * sine(phase_);
        }
    }

private:
    float amp_, phase_ = 0;
    int i_ = 0;
};

// A hi-hat: the first difference of white noise (only the hiss is left) under a fast decay.
class HatSound {
public:
    HatSound(Noise noise, float amp) : noise_(noise), amp_(amp) {}
    int frames() const { return static_cast<int>(0.05f * kRate); }
    void next(float* out, int count) {
        for (int k = 0; k < count; ++k, ++i_) {
            const float x = noise_(), high = x - prev_;
            prev_ = x;
            out[k] = amp_ * high * std::exp(-static_cast<float>(i_) / kRate * 70.0f);
        }
    }

private:
    Noise noise_;
    float amp_, prev_ = 0;
    int i_ = 0;
};

// A snare: noise through a band-pass at 1800 Hz over a short 190 Hz body.
class SnareSound {
public:
    SnareSound(Noise noise, float amp) : noise_(noise), amp_(amp), fk_(2.0f * std::sin(kPi * 1800.0f / kRate)) {}
    int frames() const { return static_cast<int>(0.18f * kRate); }
    void next(float* out, int count) {
        for (int k = 0; k < count; ++k, ++i_) {
            const float s = static_cast<float>(i_) / kRate;
            const float high = noise_() - low_ - 0.8f * band_;
            band_ += fk_ * high;
            low_ += fk_ * band_;
            phase_ += 190.0f / kRate;
            phase_ -= static_cast<float>(static_cast<int>(phase_));
            out[k] = amp_ * std::min(1.0f, s / 0.001f) *
                     (0.6f * band_ * std::exp(-s * 22.0f) + 0.5f * sine(phase_) * std::exp(-s * 40.0f));
        }
    }

private:
    Noise noise_;
    float amp_, fk_, low_ = 0, band_ = 0, phase_ = 0;
    int i_ = 0;
};

// One sound of a loop: it starts at frame `first` and is added at gains gl, gr. A sound that
// runs past the loop's end goes on at its start.
struct Cue {
    int first = 0;
    float gl = 1, gr = 1;
    std::variant<NoteSound, KickSound, HatSound, SnareSound> sound;

    int frames() const {
        return std::visit([](const auto& s) { return s.frames(); }, sound);
    }
    void next(float* out, int count) {
        std::visit([&](auto& s) { s.next(out, count); }, sound);
    }
};

struct Score {
    std::string name;
    int frames = 0;
    std::vector<Cue> cues;  // in the order they are mixed
    // A ping-pong echo over the whole loop, then the level brought to a peak.
    double echoSeconds = 0;
    float feedback = 0, wet = 0;
    float peak = 0.5f;

    int echoDelay() const { return static_cast<int>(std::lround(echoSeconds * kRate)); }
    bool hasEcho() const { return echoDelay() > 0 && echoDelay() < frames; }
};

struct Song {
    Score score;
    double beat;  // seconds per beat
    Noise noise;  // the drums' noise, drawn by each in turn as if they were made in order
    Song(const char* name, int beats, double bpm) : beat(60.0 / bpm) {
        score.name = name;
        score.frames = static_cast<int>(std::lround(static_cast<float>(beats * 60.0 / bpm) * kRate));
    }
    int frameAt(double beats) const { return static_cast<int>(std::lround(beats * beat * kRate)); }
    void note(double at, double len, int midi, float amp, const Voice& v, float pan = 0) {
        NoteSound sound(len * beat, midiHz(midi), v);
        if (sound.frames() <= 0) return;
        const auto [gl, gr] = noteGains(2, amp, pan);
        score.cues.push_back(Cue{static_cast<int>(std::lround(at * beat * kRate)), gl, gr, sound});
    }
    void kick(double at, float amp) { score.cues.push_back(Cue{frameAt(at), 1, 1, KickSound(amp)}); }
    void hat(double at, float amp, float pan) { drum(frameAt(at), 1 - pan, 1 + pan, HatSound(noise, amp)); }
    void snare(double at, float amp) { drum(frameAt(at), 1, 1, SnareSound(noise, amp)); }

private:
    template <class Sound>
    void drum(int first, float gl, float gr, Sound sound) {
        for (int i = sound.frames(); i > 0; --i) noise();  // the next drum's noise follows on
        score.cues.push_back(Cue{first, gl, gr, sound});
    }
};

// A ping-pong echo run round the loop: two passes over the circular buffer settle the feedback,
// so the echoes of the last bar sound over the first as they would in an endless repeat.
void echo(Track& t, double delaySeconds, float feedback, float wet) {
    const int d = static_cast<int>(std::lround(delaySeconds * kRate));
    const int n = t.frames;
    if (d <= 0 || d >= n) return;
    std::vector<float> yl(n, 0.0f), yr(n, 0.0f);
    float fl = 0, fr = 0;  // one-pole low-pass in the feedback path: each echo is a little darker
    // The first pass needs only the last stretch: older echoes have died away (feedback^12).
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = pass == 0 ? std::max(0, n - 12 * d) : 0; i < n; ++i) {
            const int j = i >= d ? i - d : i - d + n;
            fl += 0.45f * (feedback * yr[j] - fl);
            fr += 0.45f * (feedback * yl[j] - fr);
            yl[i] = t.data[2 * i] + fl;
            yr[i] = t.data[2 * i + 1] + fr;
        }
    }
    for (int i = 0; i < n; ++i) {
        t.data[2 * i] += wet * (yl[i] - t.data[2 * i]);
        t.data[2 * i + 1] += wet * (yr[i] - t.data[2 * i + 1]);
    }
}

// The loop made whole, as 16-bit stereo.
engine::AudioClip renderWhole(const Score& score) {
    Track track(2, score.frames);
    for (const Cue& cue : score.cues) track.mix(cue.first, wholeSignal(cue), cue.gl, cue.gr);
    echo(track, score.echoSeconds, score.feedback, score.wet);
    normalise(track.data, score.peak);
    engine::AudioClip clip;
    clip.name = score.name;
    clip.sampleRate = kRate;
    clip.channels = 2;
    clip.samples = std::move(track.data);
    clip.toPcm16();
    return clip;
}

// The loop played as it is heard. Playing it from its start, each cue sounds once or (if it
// runs past the end) twice: its tail over the start of the loop, then the cue itself. The
// stream keeps what a player needs at the loop's start: each tail's sound already advanced to
// the loop's start, the echo's delay line and filters as the whole loop leaves them there, and
// the level that brings the loop to its peak.
class ScoreStream final : public engine::AudioStream {
public:
    explicit ScoreStream(Score score) : score_(std::move(score)) {
        const int n = score_.frames;
        for (Cue& cue : score_.cues) cue.first %= n;
        // Tails: a copy of each cue run on to the loop's end.
        std::vector<float> scratch(NoteSound::kChunk);
        for (const Cue& cue : score_.cues) {
            Cue tail = cue;
            if (cue.first + cue.frames() > n) advance(tail, n - cue.first, scratch.data());
            tails_.push_back(tail);
        }
        if (score_.hasEcho()) {
            // The echo's first pass over the last twelve delays, from silence; older echoes have
            // died away. Then the second pass from the loop's start, which is what is heard.
            const int d = score_.echoDelay();
            Player first(*this, false);
            first.seekDry(std::max(0, n - 12 * d));
            first.run(n, nullptr);
            startEcho_ = first.echo();
        }
        Player whole(*this, true);
        float m = 0;
        whole.run(n, &m);
        gain_ = m > 0 ? score_.peak / m : 1.0f;
        hasGain_ = m > 0;
    }

    int frames() const { return score_.frames; }
    std::unique_ptr<Reader> open() const override { return std::make_unique<Player>(*this, true); }

private:
    static void advance(Cue& cue, int count, float* scratch) {
        for (int done = 0; done < count;) {
            const int k = std::min(NoteSound::kChunk, count - done);
            cue.next(scratch, k);
            done += k;
        }
    }

    struct Echo {
        std::vector<float> left, right;  // the last `delay` outputs, oldest at `at`
        int at = 0;
        float fl = 0, fr = 0;  // one-pole low-pass in the feedback path
    };

    class Player final : public Reader {
    public:
        // fromLoopStart: what is heard, from the echo as the whole loop leaves it at the start;
        // otherwise the echo's first pass, from silence.
        Player(const ScoreStream& s, bool fromLoopStart) : s_(s), fromLoopStart_(fromLoopStart) {
            dry_.resize(2 * static_cast<std::size_t>(kChunk));
            scratch_.resize(kChunk);
            restart();
        }

        void read(int first, int count, std::int16_t* out) override {
            if (first != pos_) {
                if (first < pos_) restart();
                skipTo(first);
            }
            for (int done = 0; done < count;) {
                const int k = std::min(kChunk, count - done);
                chunk(k, out + 2 * static_cast<std::size_t>(done), nullptr);
                done += k;
            }
        }

        // Moves on to frame `to` without the echo: only for the first pass, which starts on silence.
        void seekDry(int to) {
            const int n = s_.score_.frames;
            for (std::size_t c = 0; c < heads_.size(); ++c) {
                const Cue& cue = s_.score_.cues[c];
                const int end = cue.first + cue.frames();
                if (end - n > to) advance(tails_[c], to, scratch_.data());
                if (cue.first < to && end > to) advance(heads_[c], to - cue.first, scratch_.data());
            }
            pos_ = to;
        }

        // Makes frames up to `to` (at most the loop's end), keeping the highest level in *peak.
        void run(int to, float* peak) {
            while (pos_ < to) chunk(std::min(kChunk, to - pos_), nullptr, peak);
        }

        const Echo& echo() const { return echo_; }

    private:
        static constexpr int kChunk = NoteSound::kChunk;

        void restart() {
            heads_ = s_.score_.cues;
            tails_ = s_.tails_;
            if (fromLoopStart_) {
                echo_ = s_.startEcho_;
            } else {
                const auto d = static_cast<std::size_t>(std::max(0, s_.score_.echoDelay()));
                echo_ = Echo{std::vector<float>(d, 0.0f), std::vector<float>(d, 0.0f)};
            }
            pos_ = 0;
        }

        void skipTo(int to) {
            while (pos_ < to) chunk(std::min(kChunk, to - pos_), nullptr, nullptr);
        }

        // Makes the next `count` frames (count <= kChunk); writes them to out when it is given,
        // and keeps the highest level before the gain in *peak when it is given.
        void chunk(int count, std::int16_t* out, float* peak) {
            const Score& score = s_.score_;
            const int n = score.frames, from = pos_, to = pos_ + count;
            std::fill(dry_.begin(), dry_.begin() + 2 * count, 0.0f);
            for (std::size_t c = 0; c < heads_.size(); ++c) {
                const int first = score.cues[c].first, end = first + score.cues[c].frames();
                if (end > n) mixInto(tails_[c], 0, end - n, from, to);
                mixInto(heads_[c], first, std::min(end, n), from, to);
            }
            const bool echo = score.hasEcho();
            const std::size_t d = echo_.left.size();
            for (int k = 0; k < count; ++k) {
                float l = dry_[2 * k], r = dry_[2 * k + 1];
                if (echo) {
                    Echo& e = echo_;
                    e.fl += 0.45f * (score.feedback * e.right[e.at] - e.fl);
                    e.fr += 0.45f * (score.feedback * e.left[e.at] - e.fr);
                    const float yl = l + e.fl, yr = r + e.fr;
                    e.left[e.at] = yl;
                    e.right[e.at] = yr;
                    e.at = e.at + 1 == static_cast<int>(d) ? 0 : e.at + 1;
                    l += score.wet * (yl - l);
                    r += score.wet * (yr - r);
                }
                if (peak) *peak = std::max({*peak, std::fabs(l), std::fabs(r)});
                if (out) {
                    if (s_.hasGain_) {
                        l *= s_.gain_;
                        r *= s_.gain_;
                    }
                    out[2 * k] = pcm16(l);
                    out[2 * k + 1] = pcm16(r);
                }
            }
            pos_ = to;
        }

        // Adds the part of a sound that plays over loop frames [lo, hi) to the chunk [from, to).
        void mixInto(Cue& cue, int lo, int hi, int from, int to) {
            const int a = std::max(lo, from), b = std::min(hi, to);
            if (a >= b) return;
            cue.next(scratch_.data(), b - a);
            float* o = &dry_[2 * static_cast<std::size_t>(a - from)];
            for (int k = 0; k < b - a; ++k) {
                o[2 * k] += cue.gl * scratch_[k];
                o[2 * k + 1] += cue.gr * scratch_[k];
            }
        }

        static std::int16_t pcm16(float s) {
            s = s == s ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
            return static_cast<std::int16_t>(std::lround(s * 32767.0f));
        }

        const ScoreStream& s_;
        bool fromLoopStart_;
        std::vector<Cue> heads_, tails_;
        Echo echo_;
        int pos_ = 0;
        std::vector<float> dry_, scratch_;
    };

    Score score_;
    std::vector<Cue> tails_;
    Echo startEcho_;
    float gain_ = 1;
    bool hasGain_ = false;
};

struct Chord {
    int bass;
    int tones[4];  // the last may be 0: a triad
};

Score withEcho(Score score, double seconds, float feedback, float wet) {
    score.echoSeconds = seconds;
    score.feedback = feedback;
    score.wet = wet;
    return score;
}

// 120 bpm in A minor, eight bars: Am F C G Am F Dm E, with bass, arpeggio, melody and drums.
Score gameScore() {
    Song song("GAME", 32, 120);
    const Chord chords[8] = {{45, {57, 60, 64, 0}}, {41, {57, 60, 65, 0}}, {48, {55, 60, 64, 0}},
                             {43, {55, 59, 62, 0}}, {45, {57, 60, 64, 0}}, {41, {57, 60, 65, 0}},
                             {38, {57, 62, 65, 0}}, {40, {56, 59, 64, 0}}};
    const Voice bass{{{1, 1, 0}, {2, 0.6f, 3}}, 0.006f, 2.5f, 0.05f};
    Voice pad{{{1, 1, 0}}, 0.25f, 0.2f, 0.35f};
    pad.triangle = true;
    Voice lead{{{1, 1, 0}, {2, 0.25f, 2}, {3, 0.1f, 4}}, 0.008f, 2.2f, 0.08f};
    lead.vibratoHz = 5.0f;
    lead.vibratoDepth = 0.003f;
    const int arp[8] = {0, 1, 2, 3, 2, 1, 2, 3};  // 3 = the root an octave up
    for (int bar = 0; bar < 8; ++bar) {
        const Chord& c = chords[bar];
        const double b0 = bar * 4.0;
        for (double at : {0.0, 1.5, 2.0}) song.note(b0 + at, at == 1.5 ? 0.4 : 0.9, c.bass, 0.3f, bass);
        song.note(b0 + 3.5, 0.4, c.bass + 12, 0.24f, bass);
        for (int i = 0; i < 3; ++i) {
            song.note(b0, 3.9, c.tones[i], 0.04f, pad, -0.5f + 0.5f * i);
        }
        for (int i = 0; i < 8; ++i) {
            const int tone = arp[i] == 3 ? c.tones[0] + 12 : c.tones[arp[i]];
            song.note(b0 + 0.5 * i, 0.4, tone + 12, 0.09f, kPluck, i % 2 ? 0.35f : -0.35f);
        }
    }
    struct N {
        double at, len;
        int midi;
    };
    static const N melody[] = {
        {0, 1, 76},    {1, 0.5, 72},    {1.5, 0.5, 74},  {2, 1, 76},      {3, 1, 81},   // Am
        {4, 1.5, 79},  {5.5, 0.5, 77},  {6, 1, 76},      {7, 1, 72},                    // F
        {8, 1, 76},    {9, 1, 79},      {10, 1.5, 84},   {11.5, 0.5, 83},               // C
        {12, 1, 74},   {13, 1, 79},     {14, 1, 71},     {15, 1, 74},                   // G
        {16, 1, 76},   {17, 0.5, 72},   {17.5, 0.5, 74}, {18, 1, 76},     {19, 1, 81},  // Am
        {20, 1.5, 84}, {21.5, 0.5, 81}, {22, 0.5, 79},   {22.5, 0.5, 77}, {23, 1, 81},  // F
        {24, 1, 77},   {25, 0.5, 76},   {25.5, 0.5, 74}, {26, 1, 77},     {27, 1, 81},  // Dm
        {28, 1, 80},   {29, 1, 76},     {30, 1, 71},     {31, 1, 68},                   // E
    };
    for (const N& n : melody) song.note(n.at, n.len * 0.9, n.midi, 0.13f, lead, 0.1f);
    for (int beat = 0; beat < 32; ++beat) {
        if (beat % 2 == 0) {
            song.kick(beat, 0.32f);
        } else {
            song.snare(beat, 0.14f);
        }
        song.hat(beat + 0.5, 0.05f, beat % 2 ? 0.3f : -0.3f);
        song.hat(beat + 0.75, 0.02f, 0.0f);
    }
    return withEcho(std::move(song.score), song.beat * 0.75, 0.35f, 0.22f);
}

// 90 bpm in C major, four bars: Cmaj7 Am7 Fmaj7 G, with pads, bells and a sparse melody.
Score menuScore() {
    Song song("MENU", 16, 90);
    const Chord chords[4] = {
        {36, {60, 64, 67, 71}}, {33, {57, 60, 64, 67}}, {29, {57, 60, 64, 65}}, {31, {55, 59, 62, 69}}};
    Voice pad{{{1, 1, 0}}, 0.6f, 0.1f, 0.8f};
    pad.triangle = true;
    const Voice bass{{{1, 1, 0}, {2, 0.35f, 1}}, 0.05f, 0.5f, 0.4f};
    const Voice bell{{{1, 1, 0}, {2.76f, 0.25f, 3}, {5.4f, 0.08f, 6}}, 0.002f, 1.8f, 0.3f};
    Voice lead{{{1, 1, 0}, {2, 0.2f, 1}}, 0.03f, 0.9f, 0.25f};
    lead.vibratoHz = 4.5f;
    lead.vibratoDepth = 0.004f;
    const int order[8] = {0, 2, 1, 3, 2, 1, 3, 2};
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& c = chords[bar];
        const double b0 = bar * 4.0;
        song.note(b0, 3.6, c.bass + 12, 0.22f, bass);
        for (int i = 0; i < 4; ++i) song.note(b0, 3.7, c.tones[i], 0.03f, pad, -0.6f + 0.4f * i);
        for (int i = 0; i < 8; ++i) {
            const bool off = i % 2;
            song.note(b0 + 0.5 * i, 0.45, c.tones[order[i]] + 12, off ? 0.05f : 0.08f, bell, off ? 0.45f : -0.45f);
        }
    }
    struct N {
        double at, len;
        int midi;
    };
    static const N melody[] = {
        {0, 2, 79},   {2, 1, 76},     {3, 1, 74},                // Cmaj7
        {4, 2, 72},   {6, 2, 76},                                // Am7
        {8, 1.5, 81}, {9.5, 0.5, 79}, {10, 1, 77}, {11, 1, 76},  // Fmaj7
        {12, 2, 74},  {14, 1, 71},    {15, 1, 74},               // G
    };
    for (const N& n : melody) song.note(n.at, n.len * 0.9, n.midi, 0.12f, lead, -0.1f);
    return withEcho(std::move(song.score), song.beat * 0.75, 0.4f, 0.3f);
}

std::optional<Score> makeScore(std::string_view id) {
    if (id == "GAME") return gameScore();
    if (id == "MENU") return menuScore();
    return std::nullopt;
}

std::optional<Track> makeEffect(std::string_view id) {
    if (id == "ACIERTO") return chime();
    if (id == "FINAL") return gameOver();
    if (id == "TOQUE2") return thud(55, 130, 0.2f, 22);
    if (id == "TOQUE1") return thud(110, 220, 0.12f, 35);
    if (id == "CLICK2") return click(1250, 120, 0.06f);
    if (id == "CLICK") return click(1800, 160, 0.05f);
    if (id == "BOTON") return pop();
    if (id == "MOVE") return blip();
    if (id == "DROP") return whoosh();
    if (id == "NIVEL" || id == "LEVEL") return levelUp();
    return std::nullopt;
}

}  // namespace

engine::AudioClip effect(std::string_view id) {
    std::optional<Track> t = makeEffect(id);
    if (!t) {
        engine::AudioClip none;
        none.name = std::string(id);
        return none;
    }
    return finishEffect(id, *t);
}

engine::AudioClip music(std::string_view id) {
    if (std::optional<Score> score = makeScore(id)) return renderWhole(*score);
    engine::AudioClip none;
    none.name = std::string(id);
    none.channels = 2;
    return none;
}

engine::AudioClip musicStream(std::string_view id) {
    engine::AudioClip clip;
    clip.name = std::string(id);
    clip.channels = 2;
    if (std::optional<Score> score = makeScore(id)) {
        auto stream = std::make_shared<const ScoreStream>(std::move(*score));
        clip.sampleRate = kRate;
        clip.streamFrames = stream->frames();
        clip.stream = std::move(stream);
    }
    return clip;
}

}  // namespace runestack::assets
