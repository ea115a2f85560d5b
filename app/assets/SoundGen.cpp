#include "app/assets/SoundGen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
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

// One partial of a note added into sum. The phase is a 32-bit fixed-point fraction of a cycle
// that wraps by itself, which keeps the loop's dependency chain to one integer add.
template <bool kTriangle>
void addPartial(float* sum, int frames, const float* inc, float step, float gain, float fall) {
    constexpr double kCycle = 4294967296.0;
    const float* table = sineTable().v;
    std::uint32_t phase = 0;
    if (inc) {
        for (int i = 0; i < frames; ++i) {
            phase += static_cast<std::uint32_t>(static_cast<double>(inc[i] * step) * kCycle);
            sum[i] += gain * wave<kTriangle>(table, phase);
            gain *= fall;
        }
    } else {
        const auto fixedStep = static_cast<std::uint32_t>(step * kCycle);
        for (int i = 0; i < frames; ++i) {
            phase += fixedStep;
            sum[i] += gain * wave<kTriangle>(table, phase);
            gain *= fall;
        }
    }
}

void addNote(Track& track, double start, double length, float freq, float amp, const Voice& v, float pan = 0) {
    const int first = static_cast<int>(std::lround(start * kRate));
    const int hold = std::max(1, static_cast<int>(std::lround(length * kRate)));
    const int att = std::max(1, static_cast<int>(std::lround(v.attack * kRate)));
    const int rel = std::max(1, static_cast<int>(std::lround(v.release * kRate)));
    float gl = amp, gr = 0;
    if (track.channels == 2) {  // equal-power pan
        const float a = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * kPi * 0.25f;
        gl = amp * std::cos(a);
        gr = amp * std::sin(a);
    }
    // The note ends at its release, or earlier once every partial has decayed to silence.
    int frames = hold + rel, audible = 0;
    for (const Partial& p : v.partials) {
        const float rate = v.decay + p.decay;
        audible = std::max(audible, rate > 0 ? static_cast<int>(std::log(p.gain / 1e-4f) / rate * kRate) + 1 : frames);
    }
    frames = std::min(frames, audible);
    if (frames <= 0) return;

    // Per-frame frequency (in cycles per sample) only when it changes: vibrato or glide.
    std::vector<float> inc;
    if (v.vibratoDepth > 0 || v.glide != 0) {
        inc.resize(frames);
        const float glideStep = std::pow(2.0f, v.glide / kRate);
        // The vibrato's sine comes from a rotating unit vector: two multiply-adds a sample.
        const float turnC = std::cos(2 * kPi * v.vibratoHz / kRate), turnS = std::sin(2 * kPi * v.vibratoHz / kRate);
        float vc = 1, vs = 0, f = freq / kRate;
        for (int i = 0; i < frames; ++i) {
            // The vibrato fades in over the first 0.2 s, as a player's would.
            const float depth = v.vibratoDepth * std::min(1.0f, i / (0.2f * kRate));
            inc[i] = f * (1.0f + depth * vs);
            const float c = vc * turnC - vs * turnS;
            vs = vs * turnC + vc * turnS;
            vc = c;
            f *= glideStep;
        }
    }
    std::vector<float> sum(frames, 0.0f);
    for (const Partial& p : v.partials) {
        // Partials above the Nyquist frequency would alias into noise: leave them out.
        if (freq * p.ratio * (v.glide > 0 ? 2.0f : 1.0f) >= 0.45f * kRate) continue;
        const float step = inc.empty() ? freq * p.ratio / kRate : p.ratio;
        const float fall = std::exp(-(v.decay + p.decay) / kRate);
        const float* varying = inc.empty() ? nullptr : inc.data();
        if (v.triangle) {
            addPartial<true>(sum.data(), frames, varying, step, p.gain, fall);
        } else {
            addPartial<false>(sum.data(), frames, varying, step, p.gain, fall);
        }
    }
    for (int i = 0; i < std::min(att, frames); ++i) sum[i] *= static_cast<float>(i) / att;
    for (int i = hold; i < frames; ++i) sum[i] *= 1.0f - static_cast<float>(i - hold) / rel;
    track.mix(first, sum, gl, gr);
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
// Music. Notes are placed in beats; the loop's length is a whole number of bars.

struct Song {
    Track track;
    double beat;  // seconds per beat
    Song(int beats, double bpm) : track(2, static_cast<float>(beats * 60.0 / bpm), true), beat(60.0 / bpm) {}
    void note(double at, double len, int midi, float amp, const Voice& v, float pan = 0) {
        addNote(track, at * beat, len * beat, midiHz(midi), amp, v, pan);
    }
};

void kick(Song& song, double at, float amp) {
    const int first = static_cast<int>(std::lround(at * song.beat * kRate));
    float phase = 0;
    for (int i = 0; i < static_cast<int>(0.3f * kRate); ++i) {
        const float s = static_cast<float>(i) / kRate;
        phase += (48.0f + 90.0f * std::exp(-s * 30.0f)) / kRate;
        phase -= static_cast<float>(static_cast<int>(phase));
        const float v = amp * std::min(1.0f, s / 0.002f) * std::exp(-s * 10.0f) * sine(phase);
        song.track.add(first + i, v, v);
    }
}

void hat(Song& song, Noise& noise, double at, float amp, float pan) {
    const int first = static_cast<int>(std::lround(at * song.beat * kRate));
    float prev = 0;
    for (int i = 0; i < static_cast<int>(0.05f * kRate); ++i) {
        const float x = noise(), high = x - prev;  // a first difference: only the hiss is left
        prev = x;
        const float v = amp * high * std::exp(-static_cast<float>(i) / kRate * 70.0f);
        song.track.add(first + i, v * (1 - pan), v * (1 + pan));
    }
}

void snare(Song& song, Noise& noise, double at, float amp) {
    const int first = static_cast<int>(std::lround(at * song.beat * kRate));
    float low = 0, band = 0, phase = 0;
    const float fk = 2.0f * std::sin(kPi * 1800.0f / kRate);
    for (int i = 0; i < static_cast<int>(0.18f * kRate); ++i) {
        const float s = static_cast<float>(i) / kRate;
        const float high = noise() - low - 0.8f * band;
        band += fk * high;
        low += fk * band;
        phase += 190.0f / kRate;
        phase -= static_cast<float>(static_cast<int>(phase));
        const float v = amp * std::min(1.0f, s / 0.001f) *
                        (0.6f * band * std::exp(-s * 22.0f) + 0.5f * sine(phase) * std::exp(-s * 40.0f));
        song.track.add(first + i, v, v);
    }
}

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

engine::AudioClip finishMusic(std::string_view id, Song& song) {
    normalise(song.track.data, 0.5f);
    engine::AudioClip clip;
    clip.name = std::string(id);
    clip.sampleRate = kRate;
    clip.channels = 2;
    clip.samples = std::move(song.track.data);
    clip.toPcm16();  // a loop is seconds of stereo: 16-bit samples hold it in half the memory
    return clip;
}

struct Chord {
    int bass;
    int tones[4];  // the last may be 0: a triad
};

// 120 bpm in A minor, eight bars: Am F C G Am F Dm E, with bass, arpeggio, melody and drums.
engine::AudioClip gameLoop() {
    Song song(32, 120);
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
    Noise noise;
    for (int beat = 0; beat < 32; ++beat) {
        if (beat % 2 == 0) {
            kick(song, beat, 0.32f);
        } else {
            snare(song, noise, beat, 0.14f);
        }
        hat(song, noise, beat + 0.5, 0.05f, beat % 2 ? 0.3f : -0.3f);
        hat(song, noise, beat + 0.75, 0.02f, 0.0f);
    }
    echo(song.track, song.beat * 0.75, 0.35f, 0.22f);
    return finishMusic("GAME", song);
}

// 90 bpm in C major, four bars: Cmaj7 Am7 Fmaj7 G, with pads, bells and a sparse melody.
engine::AudioClip menuLoop() {
    Song song(16, 90);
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
    echo(song.track, song.beat * 0.75, 0.4f, 0.3f);
    return finishMusic("MENU", song);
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
    if (id == "GAME") return gameLoop();
    if (id == "MENU") return menuLoop();
    engine::AudioClip none;
    none.name = std::string(id);
    none.channels = 2;
    return none;
}

}  // namespace runestack::assets
