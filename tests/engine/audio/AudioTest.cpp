#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/log.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

std::shared_ptr<AudioClip> clip(std::string name, std::vector<float> samples, int rate = 8, int channels = 1) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->sampleRate = rate;
    c->channels = channels;
    c->samples = std::move(samples);
    return c;
}

// Half a second of a constant level at 44.1 kHz.
std::shared_ptr<AudioClip> halfSecond(std::string name, float level = 0.25f) {
    return clip(std::move(name), std::vector<float>(22050, level), 44100);
}

std::vector<float> mixFrames(AudioSystem& a, int frames, int rate) {
    std::vector<float> out(2 * static_cast<std::size_t>(frames), 123.0f);  // mix() must overwrite
    a.mix(out.data(), frames, rate);
    return out;
}

AudioSource* source(World& w, const char* name = "Speaker") {
    return w.createObject(name)->addComponent<AudioSource>();
}

}  // namespace

TEST(AudioSystem, MixSumsOverlappingVoicesAndClamps) {
    World w;
    AudioSystem& a = w.audio();
    a.start(clip("mono", {0.5f, 0.5f, 0.5f, 0.5f}), 1, false, {}, AudioEventKind::OneShot);
    a.start(clip("stereo", {0.25f, -0.25f, 0.25f, -0.25f}, 8, 2), 1, false, {}, AudioEventKind::OneShot);
    auto out = mixFrames(a, 3, 8);
    // Frame 0 and 1: mono 0.5 on both, stereo +0.25 / -0.25; frame 2: the stereo clip has ended.
    const std::vector<float> expected{0.75f, 0.25f, 0.75f, 0.25f, 0.5f, 0.5f};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(a.voiceCount(), 1u);

    // Loud voices clamp to full scale; quiet ones scale by volume.
    a.start(clip("loud", {0.9f, -0.9f}), 1, false, {}, AudioEventKind::OneShot);
    a.start(clip("loud2", {0.9f, -0.9f}), 0.5f, false, {}, AudioEventKind::OneShot);
    out = mixFrames(a, 4, 8);
    EXPECT_FLOAT_EQ(out[0], 1.0f);   // 0.5 + 0.9 + 0.45
    EXPECT_FLOAT_EQ(out[2], -1.0f);  // the mono clip has ended: -0.9 - 0.45
    EXPECT_FLOAT_EQ(out[6], 0.0f);   // everything has ended: silence, not what was in the buffer
    EXPECT_EQ(a.voiceCount(), 0u);
}

TEST(AudioSystem, ResamplesLinearlyAndLoopsSeamlessly) {
    World w;
    AudioSystem& a = w.audio();
    // A 4-frame ramp at 8 Hz played at 16 Hz: every other output frame falls between two samples.
    a.start(clip("ramp", {0, 0.2f, 0.4f, 0.6f}), 1, true, {}, AudioEventKind::Play);
    const auto out = mixFrames(a, 10, 16);
    const float left[] = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.3f, 0, 0.1f};  // 0.6 -> 0 across the seam
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(out[2 * i], left[i], 1e-6f) << i;
        EXPECT_NEAR(out[2 * i + 1], left[i], 1e-6f) << i;
    }
    EXPECT_EQ(a.voiceCount(), 1u) << "a loop never ends by itself";
}

// A clip held as 16-bit samples plays as its floats did, to within one step of 16-bit (scaled by
// the voice's gain): the same voices over both forms, looping, resampled, panned and mixed
// together, give the same output.
TEST(AudioClip, SixteenBitSamplesMixAsTheirFloatsToWithinAStep) {
    const AudioClip edges = [] {
        AudioClip c;
        c.samples = {-1.0f, 1.0f, 0.5f, -0.25f, 2.0f, -3.0f, std::nanf(""), 1.0f / 65534.0f, 0.0f};
        c.toPcm16();
        return c;
    }();
    const std::vector<std::int16_t> rounded{-32767, 32767, 16384, -8192, 32767, -32767, 0, 1, 0};
    EXPECT_EQ(edges.pcm16, rounded);
    EXPECT_TRUE(edges.samples.empty());

    // Music-like: stereo, a few partials and noise, near full scale; a short one so loops wrap.
    auto make = [](int frames, int channels, float peak) {
        auto c = std::make_shared<AudioClip>();
        c->sampleRate = 44100;
        c->channels = channels;
        std::uint32_t noise = 12345;
        for (int i = 0; i < frames * channels; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const float t = static_cast<float>(i / channels) / 44100.0f;
            const float v = 0.5f * std::sin(2 * 3.14159265f * 220 * t + static_cast<float>(i % channels)) +
                            0.3f * std::sin(2 * 3.14159265f * 1375 * t) +
                            0.2f * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
            c->samples.push_back(peak * v);
        }
        return c;
    };
    for (int rate : {44100, 48000, 22050}) {
        SCOPED_TRACE(rate);
        World wf, w16;
        const auto stereo = make(3000, 2, 0.95f), mono = make(40000, 1, 0.7f);
        auto stereo16 = std::make_shared<AudioClip>(*stereo), mono16 = std::make_shared<AudioClip>(*mono);
        stereo16->toPcm16();
        mono16->toPcm16();
        float gain = 0;
        auto voices = [&](AudioSystem& a, std::shared_ptr<AudioClip> s, std::shared_ptr<AudioClip> m) {
            a.start(s, 0.8f, true, {}, AudioEventKind::Play);
            a.startAt(m, 0.6f, 0.3f, {});
            a.start(m, 0.5f, false, {}, AudioEventKind::OneShot);
            gain = 0.8f + 0.6f + 0.5f;  // the most one output sample can gather
        };
        voices(wf.audio(), stereo, mono);
        voices(w16.audio(), stereo16, mono16);
        float worst = 0, loudest = 0;
        for (int block = 0; block < 8; ++block) {
            const auto a = mixFrames(wf.audio(), 1024, rate), b = mixFrames(w16.audio(), 1024, rate);
            for (std::size_t i = 0; i < a.size(); ++i) {
                worst = std::max(worst, std::fabs(a[i] - b[i]));
                loudest = std::max(loudest, std::fabs(a[i]));
            }
        }
        EXPECT_GT(loudest, 0.5f) << "the comparison is over sound, not silence";
        EXPECT_LE(worst, gain * 0.5f * AudioClip::kPcm16Step + 1e-6f);
        EXPECT_EQ(wf.audio().voiceCount(), w16.audio().voiceCount());
    }
}

namespace {

// A stream over samples held elsewhere, whose readers keep count of how they are read.
struct CountedStream final : AudioStream {
    std::vector<std::int16_t> pcm;
    int channels = 1;
    mutable int costly = 0;        // reads that neither carried on nor started again at frame 0
    mutable int outOfBounds = 0;   // reads outside the clip
    mutable long long frames = 0;  // frames read in all

    struct CountedReader final : Reader {
        const CountedStream& s;
        int next = 0;
        explicit CountedReader(const CountedStream& st) : s(st) {}
        void read(int first, int count, std::int16_t* out) override {
            const int n = static_cast<int>(s.pcm.size()) / s.channels;
            if (first < 0 || count < 0 || first + count > n) {
                ++s.outOfBounds;
                return;
            }
            if (first != next && first != 0) ++s.costly;
            std::copy_n(s.pcm.begin() + static_cast<std::ptrdiff_t>(first) * s.channels,
                        static_cast<std::ptrdiff_t>(count) * s.channels, out);
            next = first + count;
            s.frames += count;
        }
    };
    std::unique_ptr<Reader> open() const override { return std::make_unique<CountedReader>(*this); }
};

}  // namespace

TEST(AudioClip, AStreamedClipMixesAsTheSameSamplesHeldReadInOrder) {
    auto make = [](int frames, int channels) {
        auto c = std::make_shared<AudioClip>();
        c->sampleRate = 44100;
        c->channels = channels;
        std::uint32_t noise = 777;
        for (int i = 0; i < frames * channels; ++i) {
            noise = noise * 1664525u + 1013904223u;
            c->samples.push_back(0.6f * std::sin(static_cast<float>(i) * 0.01f) +
                                 0.3f * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f));
        }
        c->toPcm16();
        return c;
    };
    auto streamed = [](const AudioClip& held, std::shared_ptr<CountedStream>* counter) {
        auto s = std::make_shared<CountedStream>();
        s->pcm = held.pcm16;
        s->channels = held.channels;
        auto c = std::make_shared<AudioClip>();
        c->sampleRate = held.sampleRate;
        c->channels = held.channels;
        c->streamFrames = held.frames();
        c->stream = s;
        *counter = s;
        return c;
    };
    // A stereo loop shorter than the voice's window and a mono clip longer than it, so that the
    // windows both wrap round the loop and follow on from one another.
    const auto stereo = make(3000, 2), mono = make(9000, 1);
    for (int rate : {44100, 48000, 22050}) {
        SCOPED_TRACE(rate);
        World held, fromStream;
        std::shared_ptr<CountedStream> stereoCount, monoCount;
        const auto stereoStream = streamed(*stereo, &stereoCount), monoStream = streamed(*mono, &monoCount);
        std::shared_ptr<CountedStream> probeCount;
        const auto probe = streamed(*stereo, &probeCount);
        for (std::size_t i : {0u, 1u, 2001u, 5998u, 5999u}) EXPECT_EQ(probe->sample(i), stereo->sample(i)) << i;
        auto voices = [](AudioSystem& a, std::shared_ptr<AudioClip> s, std::shared_ptr<AudioClip> m) {
            a.start(s, 0.8f, true, {}, AudioEventKind::Play);
            a.startAt(m, 0.6f, 0.3f, {});
            a.start(m, 0.5f, false, {}, AudioEventKind::OneShot);
        };
        voices(held.audio(), stereo, mono);
        voices(fromStream.audio(), stereoStream, monoStream);
        float loudest = 0;
        for (int block = 0; block < 12; ++block) {
            SCOPED_TRACE(block);
            const auto a = mixFrames(held.audio(), 1024, rate), b = mixFrames(fromStream.audio(), 1024, rate);
            ASSERT_EQ(a, b);
            for (float v : a) loudest = std::max(loudest, std::fabs(v));
        }
        EXPECT_GT(loudest, 0.5f) << "the comparison is over sound, not silence";
        EXPECT_EQ(held.audio().voiceCount(), 1u) << "the mono voices ended";
        EXPECT_EQ(fromStream.audio().voiceCount(), 1u);
        EXPECT_EQ(stereoCount->costly + monoCount->costly, 0) << "every read carried on or began the loop again";
        EXPECT_EQ(stereoCount->outOfBounds + monoCount->outOfBounds, 0);
        // The loop went round several times; the mono clips were read about once each (plus
        // the frame kept at each window's start).
        EXPECT_GT(stereoCount->frames, 3 * 3000);
        EXPECT_LT(monoCount->frames, 2 * 9000 + 100);
    }
}

TEST(AudioSource, PlayRecordsEventsAndEndsAfterTheClipInHeadlessSteps) {
    World w;
    AudioSource* s = source(w);
    s->volume = 0.4f;
    s->play();
    EXPECT_TRUE(w.audio().events().empty()) << "no clip: nothing plays and nothing is recorded";
    EXPECT_FALSE(s->isPlaying());

    w.step(kFrame);
    w.step(kFrame);
    s->clip = halfSecond("jingle");
    s->play();
    ASSERT_EQ(w.audio().events().size(), 1u);
    const AudioEvent& e = w.audio().events()[0];
    EXPECT_EQ(e.kind, AudioEventKind::Play);
    EXPECT_EQ(e.clip, "jingle");
    EXPECT_FLOAT_EQ(e.volume, 0.4f);
    EXPECT_EQ(e.frame, 2u);
    EXPECT_NEAR(e.unscaledTime, 2 * kFrame, 1e-9);
    EXPECT_EQ(e.source, s->handle());

    for (int i = 0; i < 29; ++i) w.step(kFrame);
    EXPECT_TRUE(s->isPlaying());
    w.step(kFrame);
    EXPECT_FALSE(s->isPlaying()) << "ends at 0.5 s, in the 30th frame";

    // Paused game time does not hold sound back.
    s->play();
    Time::setTimeScale(0);
    for (int i = 0; i < 30; ++i) w.step(kFrame);
    EXPECT_FALSE(s->isPlaying());
}

TEST(AudioSource, PlayRestartsOneShotsLayerAndStopEndsAll) {
    World w;
    AudioSource* s = source(w);
    s->clip = halfSecond("music", 0.1f);
    s->loop = true;
    s->play();
    s->playOneShot(halfSecond("click", 0.2f), 0.5f);
    s->play();  // restarts the clip; the one-shot sounds on
    EXPECT_EQ(w.audio().voiceCount(), 2u);
    const auto& ev = w.audio().events();
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[1].kind, AudioEventKind::OneShot);
    EXPECT_FLOAT_EQ(ev[1].volume, 0.5f);
    EXPECT_EQ(ev[2].kind, AudioEventKind::Stop);
    EXPECT_EQ(ev[2].clip, "music");
    EXPECT_EQ(ev[3].kind, AudioEventKind::Play);

    auto out = mixFrames(w.audio(), 1, 44100);
    EXPECT_NEAR(out[0], 0.1f + 0.2f * 0.5f, 1e-6f);

    // Mute and volume reach the mixer at the after-frame pass, for the one-shot too.
    s->volume = 0.5f;
    w.step(kFrame);
    out = mixFrames(w.audio(), 1, 44100);
    EXPECT_NEAR(out[0], 0.05f + 0.2f * 0.25f, 1e-6f);
    s->mute = true;
    w.step(kFrame);
    out = mixFrames(w.audio(), 1, 44100);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_TRUE(s->isPlaying()) << "muted still plays";

    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(w.audio().voiceCount(), 0u);
}

TEST(AudioSource, LifecycleClipChangesLoopChangesAndClones) {
    World w;
    Object* o = w.createObject("Music");
    auto* s = o->addComponent<AudioSource>();
    s->clip = halfSecond("a");
    s->playOnAwake = true;
    o->setActive(false);
    EXPECT_TRUE(w.audio().events().empty());
    o->setActive(true);  // enabling plays
    EXPECT_TRUE(s->isPlaying());

    // A clone gets the fields, not the voice.
    Object* copy = w.instantiate(*o);
    auto* c = copy->getComponent<AudioSource>();
    EXPECT_EQ(w.audio().voiceCount(), 2u) << "the clone plays on awake by itself";
    c->stop();
    EXPECT_TRUE(s->isPlaying()) << "stopping the clone leaves the original alone";

    // Giving a playing source another clip stops it, so "play if not playing" starts the new one.
    s->clip = halfSecond("b");
    EXPECT_FALSE(s->isPlaying());
    s->play();
    EXPECT_TRUE(s->isPlaying());

    // Turning loop on while the clip plays keeps it going past its end.
    s->loop = true;
    for (int i = 0; i < 45; ++i) w.step(kFrame);
    EXPECT_TRUE(s->isPlaying());

    o->setActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(w.audio().voiceCount(), 0u);

    LogCapture cap;
    s->play();
    EXPECT_TRUE(Log::contains("Can not play a disabled audio source"));
    EXPECT_EQ(w.audio().voiceCount(), 0u);
}

TEST(AudioSource, ClipAtPointIsAOneShotOfNoSource) {
    World w;
    w.step(kFrame);
    AudioSource::playClipAtPoint(halfSecond("boom"), {1, 2, 3}, 0.7f);
    AudioSource::playClipAtPoint(nullptr, {0, 0, 0});
    ASSERT_EQ(w.audio().events().size(), 1u);
    const AudioEvent& e = w.audio().events()[0];
    EXPECT_EQ(e.kind, AudioEventKind::AtPoint);
    EXPECT_FLOAT_EQ(e.volume, 0.7f);
    EXPECT_TRUE(e.source.empty());
    EXPECT_EQ(e.frame, 1u);
    for (int i = 0; i < 30; ++i) w.step(kFrame);
    EXPECT_EQ(w.audio().voiceCount(), 0u);
}

TEST(AudioSystem, TheRecordOfPlaysKeepsOnlyTheLatestSoALongSessionDoesNotGrow) {
    World w;
    const auto clip = halfSecond("tick");
    const std::size_t plays = AudioSystem::kMaxEvents * 3;
    for (std::size_t i = 0; i < plays; ++i) {
        AudioSource::playClipAtPoint(clip, {0, 0, 0}, static_cast<float>(i) / static_cast<float>(plays));
        if (i % 64 == 0) w.step(kFrame);  // lets the voices end
    }
    ASSERT_EQ(w.audio().events().size(), AudioSystem::kMaxEvents);
    EXPECT_FLOAT_EQ(w.audio().events().back().volume, static_cast<float>(plays - 1) / static_cast<float>(plays));
    EXPECT_FLOAT_EQ(w.audio().events().front().volume,
                    static_cast<float>(plays - AudioSystem::kMaxEvents) / static_cast<float>(plays));
}

namespace {

TEST(AudioSource, ClipAtPointIsPannedAcrossTheViewAndFallsOffBeyondIt) {
    World w;
    w.screen().width = 540;
    w.screen().height = 960;
    Object* cam = w.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {2, 0, -10};
    auto* camera = cam->addComponent<Camera>();
    camera->orthographicSize = 8;  // half-width 8 * 540 / 960 = 4.5
    w.step(kFrame);

    AudioSource::playClipAtPoint(halfSecond("mid"), {2, 3, 0}, 0.8f);        // straight ahead
    AudioSource::playClipAtPoint(halfSecond("right"), {4.25f, 0, 0}, 0.8f);  // half-way to the right edge
    AudioSource::playClipAtPoint(halfSecond("far"), {-16, 0, 0}, 0.8f);      // four half-widths to the left
    const auto& ev = w.audio().events();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_FLOAT_EQ(ev[0].pan, 0);
    EXPECT_FLOAT_EQ(ev[0].volume, 0.8f) << "within the view: whole";
    EXPECT_FLOAT_EQ(ev[1].pan, 0.5f);
    EXPECT_FLOAT_EQ(ev[1].volume, 0.8f);
    EXPECT_FLOAT_EQ(ev[2].pan, -1);
    EXPECT_FLOAT_EQ(ev[2].volume, 0.8f * 4.5f / 18);
    EXPECT_FLOAT_EQ(ev[2].position.x, -16);

    // The mix: the centre is whole on both sides, the right one fades the left side by half,
    // the far left one is silent on the right.
    AudioSystem mixer;
    mixer.startAt(halfSecond("c", 0.5f), 1, 0, {});
    auto centre = mixFrames(mixer, 4, 44100);
    EXPECT_FLOAT_EQ(centre[0], 0.5f);
    EXPECT_FLOAT_EQ(centre[1], 0.5f);
    AudioSystem right;
    right.startAt(halfSecond("r", 0.5f), 1, 0.5f, {});
    auto r = mixFrames(right, 4, 44100);
    EXPECT_FLOAT_EQ(r[0], 0.25f);
    EXPECT_FLOAT_EQ(r[1], 0.5f);
    AudioSystem left;
    left.startAt(halfSecond("l", 0.5f), 1, -1, {});
    auto l = mixFrames(left, 4, 44100);
    EXPECT_FLOAT_EQ(l[0], 0.5f);
    EXPECT_FLOAT_EQ(l[1], 0);
}

}  // namespace
