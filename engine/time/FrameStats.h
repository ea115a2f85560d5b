#pragma once
// Where the frames' time goes, for a timed run of the game: each frame's wait and work, split by
// the steps of the frame loop (Frame.cpp), in real time and in the main thread's CPU time, summed
// over the run, and the spread of frame times. Off unless enabled (--frame-stats); when off, the
// loop pays one pointer test per step. Enabled, it keeps two fixed histograms and allocates
// nothing per frame.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class FrameStats {
public:
    // The steps a frame is split into.
    enum class Phase {
        Wait,        // the backend's wait for the frame's turn, and its input and window events
        FixedSteps,  // fixed-step hooks and the physics worlds
        Updates,     // loads, service hooks, starts, updates, routines, removals, settings writes
        DrawList,    // building the frame's draw list from the world
        Painting,    // the backend drawing the list (without building it)
        Presenting,  // the backend's end of frame: screenshots, overlays, showing the frame
        Count
    };
    static constexpr int kPhases = static_cast<int>(Phase::Count);
    static const char* name(Phase p);

    // A moment on the two clocks (nanoseconds).
    struct Stamp {
        std::int64_t wall = 0, cpu = 0;
    };
    static Stamp now();
    // Where now() reads the time from; nullptr: the real clocks (tests run frames on their own).
    using ClockSource = Stamp (*)();
    static void useClock(ClockSource source) { clock_ = source; }

    // The process's statistics while enabled; nullptr when not asked for.
    static FrameStats* active() { return active_.get(); }
    static void enable(bool on);

    // The frame loop's marks. beginFrame before the backend's wait; phase(p) at the end of each
    // step, charging the time since the previous mark to p; endFrame after the last step.
    void beginFrame();
    void phase(Phase p);
    void endFrame();
    // A step nested inside another (the draw list is built within the backend's drawing): its
    // time goes to `p` and is taken out of the step around it at that step's phase() mark.
    void nested(Phase p, Stamp start);

    // Whether the frame that just ended was shown (a backend that skips unchanged frames); called
    // once a frame by whoever knows it. The report counts presented frames only when it was.
    void framePresented(bool shown);

    // Counting starts again from the next frame (a run leaves its start-up out).
    void reset();

    struct Totals {
        std::int64_t wall = 0, cpu = 0, wallMax = 0;
    };
    long long frames() const { return frames_; }
    const Totals& totals(Phase p) const { return phases_[static_cast<std::size_t>(p)]; }
    // The same over the presented frames only (framePresented), the ones a player sees change.
    const Totals& presentedTotals(Phase p) const { return presentedPhases_[static_cast<std::size_t>(p)]; }
    // Seconds from the first counted frame's start to the last one's end.
    double seconds() const;
    // Frame time: from the end of one frame's wait to the end of the next one's, as a player sees
    // frames follow each other. Work: a frame's time without its wait. Milliseconds; q in 0..1.
    double intervalQuantile(double q) const { return interval_.quantile(q); }
    double workQuantile(double q) const { return work_.quantile(q); }
    double intervalMax() const { return interval_.maxMs(); }
    double workMax() const { return work_.maxMs(); }
    long long intervals() const { return interval_.count(); }
    // Frames whose work took longer than `ms`, and frame times longer than `ms`.
    long long workOver(double ms) const { return work_.over(ms); }
    double presentedWorkQuantile(double q) const { return presentedWork_.quantile(q); }
    long long presentedWorkOver(double ms) const { return presentedWork_.over(ms); }
    long long intervalsOver(double ms) const { return interval_.over(ms); }
    // The whole process's CPU time (every thread) over the counted frames, in seconds.
    double processCpuSeconds() const;

    // Presented frames (framePresented), or -1 when nobody said.
    long long presented() const { return presentsKnown_ ? presented_ : -1; }

    // The figures as lines of text.
    std::string report() const;

private:
    // Frame times in bins of 50 microseconds up to 200 ms; longer ones in the last bin.
    class Histogram {
    public:
        void add(std::int64_t ns);
        void clear();
        double quantile(double q) const;
        double maxMs() const { return static_cast<double>(max_) / 1e6; }
        long long count() const { return count_; }
        long long over(double ms) const;

    private:
        static constexpr std::int64_t kBinNs = 50'000;
        static constexpr std::size_t kBins = 4000;
        std::array<std::uint32_t, kBins + 1> bins_{};
        std::int64_t max_ = 0;
        long long count_ = 0;
    };

    static std::unique_ptr<FrameStats> active_;
    static ClockSource clock_;
    std::array<Totals, kPhases> phases_{};
    std::array<Stamp, kPhases> frame_{};  // this frame's time in each step (the last one's after it)
    std::array<Totals, kPhases> presentedPhases_{};
    Histogram interval_, work_, presentedWork_;
    std::int64_t lastWork_ = 0;
    bool lastCounted_ = false;  // the last frame ended and has not been said presented or not
    Stamp mark_, firstStart_, lastEnd_, afterWait_, nestedSum_;
    std::int64_t processCpuStart_ = 0, processCpuEnd_ = 0;
    long long frames_ = 0, presented_ = 0;
    bool inFrame_ = false, waited_ = false, presentsKnown_ = false;
};

}  // namespace engine
