/*
 * Splits each frame's time among its phases by charging the span between successive marks, then
 * adds the finished frame to run totals and histograms that the report prints. beginFrame sets the
 * first mark, phase moves it on, and endFrame folds the frame into the totals. The per-frame
 * figures stay in place after that, because framePresented adds the same ones to the presented
 * totals; it has to come before the next beginFrame clears them. Nothing is locked and CPU time is
 * the calling thread's, so the marks of a frame belong on one thread.
 */
#include "engine/time/FrameStats.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

constexpr double kDeadlineMs = 1000.0 / 60;    // one frame of a 60 Hz display
// 1.5 times 16.67 ms is 25 ms, halfway between one refresh and two, so small jitter around a
// single refresh does not count as late.
constexpr double kLateMs = 1.5 * kDeadlineMs;  // a frame time that skipped the display's turn

std::int64_t clockNs(clockid_t id) {
    timespec t{};
    if (clock_gettime(id, &t) != 0) return 0;  // a platform without the clock: CPU times read 0
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

std::unique_ptr<FrameStats> FrameStats::active_;
FrameStats::ClockSource FrameStats::clock_ = nullptr;

const char* FrameStats::name(Phase p) {
    switch (p) {
        case Phase::Wait:
            return "wait + events";
        case Phase::FixedSteps:
            return "fixed steps";
        case Phase::Updates:
            return "updates";
        case Phase::DrawList:
            return "draw list";
        case Phase::Painting:
            return "painting";
        case Phase::Presenting:
            return "presenting";
        case Phase::Count:
            break;
    }
    return "?";
}

FrameStats::Stamp FrameStats::now() {
    if (clock_) return clock_();
    // The steady clock does not jump when the system time is set, so differences between marks
    // stay meaningful.
    const auto wall = std::chrono::steady_clock::now().time_since_epoch();
    return {std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count(), clockNs(CLOCK_THREAD_CPUTIME_ID)};
}

// Enabling twice keeps the figures gathered so far. Disabling destroys the object, and
// World::frame holds its pointer for a whole frame, so switch off between frames only.
void FrameStats::enable(bool on) {
    if (!on)
        active_.reset();
    else if (!active_)
        active_ = std::make_unique<FrameStats>();
}

void FrameStats::beginFrame() {
    mark_ = now();
    // True for the first frame after creation or reset(); this start is what seconds() and the
    // process CPU time are measured from.
    if (frames_ == 0 && !inFrame_) {
        firstStart_ = mark_;
        // Read from the real clock even when useClock() has set another source.
        processCpuStart_ = clockNs(CLOCK_PROCESS_CPUTIME_ID);
    }
    frame_ = {};
    nestedSum_ = {};
    inFrame_ = true;
    lastCounted_ = false;
}

void FrameStats::phase(Phase p) {
    if (!inFrame_) return;
    const Stamp t = now();
    Stamp& f = frame_[static_cast<std::size_t>(p)];
    // Added, not assigned, since a frame marks Updates several times. Nested time is taken out: if
    // painting's mark comes 10 ms after the last one and the draw list took 3 ms of that, Painting
    // gets 7 and DrawList 3.
    f.wall += t.wall - mark_.wall - nestedSum_.wall;
    f.cpu += t.cpu - mark_.cpu - nestedSum_.cpu;
    nestedSum_ = {};
    mark_ = t;
    if (p == Phase::Wait) {
        // The first wait after a reset has no predecessor and only sets the starting point, so n
        // frames give n - 1 intervals.
        if (waited_) interval_.add(t.wall - afterWait_.wall);
        afterWait_ = t;
        waited_ = true;
    }
}

// The caller takes start from now() after the last mark. Nested steps within one step must not
// overlap, since each is subtracted from the surrounding step in full.
void FrameStats::nested(Phase p, Stamp start) {
    if (!inFrame_) return;
    const Stamp t = now();
    Stamp& f = frame_[static_cast<std::size_t>(p)];
    f.wall += t.wall - start.wall;
    f.cpu += t.cpu - start.cpu;
    nestedSum_.wall += t.wall - start.wall;
    nestedSum_.cpu += t.cpu - start.cpu;
}

void FrameStats::endFrame() {
    if (!inFrame_) return;
    inFrame_ = false;
    std::int64_t work = 0;
    for (int i = 0; i < kPhases; ++i) {
        const Stamp& f = frame_[static_cast<std::size_t>(i)];
        Totals& t = phases_[static_cast<std::size_t>(i)];
        t.wall += f.wall;
        t.cpu += f.cpu;
        // Compared once per frame, after all charges to the phase are summed, so it is the worst
        // frame and not the worst single mark.
        t.wallMax = std::max(t.wallMax, f.wall);
        if (i != static_cast<int>(Phase::Wait)) work += f.wall;
    }
    work_.add(work);
    lastWork_ = work;
    lastCounted_ = true;
    // The frame ends at its last phase() mark; time between that mark and endFrame() is charged to
    // no phase.
    lastEnd_ = mark_;
    processCpuEnd_ = clockNs(CLOCK_PROCESS_CPUTIME_ID);
    ++frames_;
}

void FrameStats::framePresented(bool shown) {
    // Set for a skipped frame too, so presented() then gives 0 instead of -1 for unknown.
    presentsKnown_ = true;
    if (!shown || !lastCounted_) return;
    // A second call for the same frame adds nothing.
    lastCounted_ = false;
    ++presented_;
    presentedWork_.add(lastWork_);
    for (std::size_t i = 0; i < presentedPhases_.size(); ++i) {
        presentedPhases_[i].wall += frame_[i].wall;
        presentedPhases_[i].cpu += frame_[i].cpu;
        presentedPhases_[i].wallMax = std::max(presentedPhases_[i].wallMax, frame_[i].wall);
    }
}

void FrameStats::reset() {
    presented_ = 0;
    presentsKnown_ = lastCounted_ = false;
    phases_ = {};
    presentedPhases_ = {};
    presentedWork_.clear();
    frame_ = {};
    interval_.clear();
    work_.clear();
    frames_ = 0;
    // A reset in mid-frame makes the remaining marks and endFrame() do nothing, so no partial
    // frame is counted. Clearing waited_ drops the interval that would span the reset.
    inFrame_ = waited_ = false;
    nestedSum_ = {};
}

double FrameStats::seconds() const {
    return frames_ > 0 ? static_cast<double>(lastEnd_.wall - firstStart_.wall) / 1e9 : 0.0;
}

double FrameStats::processCpuSeconds() const {
    return frames_ > 0 ? static_cast<double>(processCpuEnd_ - processCpuStart_) / 1e9 : 0.0;
}

void FrameStats::Histogram::add(std::int64_t ns) {
    ns = std::max<std::int64_t>(ns, 0);
    // 16.67 ms falls in bin 333 (16.65 to 16.70 ms); 200 ms and more share bin 4000.
    bins_[std::min(static_cast<std::size_t>(ns / kBinNs), kBins)]++;
    max_ = std::max(max_, ns);
    ++count_;
}

void FrameStats::Histogram::clear() {
    bins_ = {};
    max_ = 0;
    count_ = 0;
}

// The upper edge of the bin the quantile falls in (the largest time seen, in the last bin).
double FrameStats::Histogram::quantile(double q) const {
    if (count_ == 0) return 0;
    // The rank is the position in sorted order: the median of 5 times is ceil(2.5), the third
    // smallest. For q = 0 the rank is 0 and is raised to 1 below, the smallest.
    const auto rank = static_cast<long long>(std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(count_)));
    long long seen = 0;
    for (std::size_t i = 0; i <= kBins; ++i) {
        seen += bins_[i];
        // The cap keeps a bin's edge from exceeding any real time: a lone frame of 16.67 ms reads
        // 16.67, not 16.70.
        if (seen >= std::max(rank, 1LL))
            return std::min(static_cast<double>((static_cast<std::int64_t>(i) + 1) * kBinNs),
                            static_cast<double>(max_)) /
                   1e6;
    }
    return maxMs();
}

long long FrameStats::Histogram::over(double ms) const {
    // Bins wholly above the bound count whole; the bin the bound falls in is not split (its
    // frames are at most one bin's width over it) and counts as not over.
    const auto ns = static_cast<std::int64_t>(ms * 1e6);
    long long n = 0;
    // For the 60 Hz deadline the count starts at bin 334, so a frame of 16.69 ms is not over and
    // one of 16.70 ms is.
    for (std::size_t i = static_cast<std::size_t>(std::min<std::int64_t>(ns / kBinNs + 1, kBins)); i <= kBins; ++i)
        n += bins_[i];
    return n;
}

std::string FrameStats::report() const {
    const long long shown = presented();
    std::string out;
    char line[256];
    // snprintf returns the length it wanted, which may exceed the buffer; the clamp appends at
    // most the 255 characters present, and nothing on an error.
    auto add = [&](int n) { out.append(line, static_cast<std::size_t>(std::clamp(n, 0, int{sizeof line - 1}))); };
    auto ms = [](std::int64_t ns, long long count) {
        // A count of 0, or the -1 of unknown presents, gives 0 instead of a division.
        return count > 0 ? static_cast<double>(ns) / 1e6 / static_cast<double>(count) : 0.0;
    };
    const double s = seconds();
    const double perSecond = s > 0 ? 1.0 / s : 0.0;
    add(std::snprintf(line, sizeof line, "frame stats: %lld frames in %.3f s, %.1f frames/s", frames_, s,
                      static_cast<double>(frames_) * perSecond));
    if (shown >= 0)
        add(std::snprintf(line, sizeof line, ", %lld presented (%.1f/s)", shown,
                          static_cast<double>(shown) * perSecond));
    out += '\n';
    add(std::snprintf(line, sizeof line,
                      "frame time ms: p50 %.2f p95 %.2f p99 %.2f max %.2f; %lld over %.1f ms, %lld over %.1f ms\n",
                      interval_.quantile(0.5), interval_.quantile(0.95), interval_.quantile(0.99), interval_.maxMs(),
                      interval_.over(kDeadlineMs), kDeadlineMs, interval_.over(kLateMs), kLateMs));
    auto workLine = [&](const char* what, const Histogram& h) {
        add(std::snprintf(line, sizeof line, "%s ms: p50 %.2f p95 %.2f p99 %.2f max %.2f; %lld missed %.1f ms\n", what,
                          h.quantile(0.5), h.quantile(0.95), h.quantile(0.99), h.maxMs(), h.over(kDeadlineMs),
                          kDeadlineMs));
    };
    workLine("work", work_);
    if (shown >= 0) workLine("presented work", presentedWork_);
    add(std::snprintf(line, sizeof line, "%-20s %9s %9s %11s %9s %9s %11s\n", "ms per frame", "wall", "cpu", "max wall",
                      "presented", "cpu", "max wall"));
    // Wall and CPU over all frames, then wall and CPU over presented ones.
    std::int64_t sums[4] = {};
    for (int i = 0; i < kPhases; ++i) {
        const Totals& t = phases_[static_cast<std::size_t>(i)];
        const Totals& p = presentedPhases_[static_cast<std::size_t>(i)];
        if (i != static_cast<int>(Phase::Wait)) {
            sums[0] += t.wall;
            sums[1] += t.cpu;
            sums[2] += p.wall;
            sums[3] += p.cpu;
        }
        add(std::snprintf(line, sizeof line, "  %-18s %9.3f %9.3f %11.3f %9.3f %9.3f %11.3f\n",
                          name(static_cast<Phase>(i)), ms(t.wall, frames_), ms(t.cpu, frames_), ms(t.wallMax, 1),
                          ms(p.wall, shown), ms(p.cpu, shown), ms(p.wallMax, 1)));
    }
    // The maximum is left blank because the phases' maxima may come from different frames, so
    // their sum would describe no frame.
    add(std::snprintf(line, sizeof line, "  %-18s %9.3f %9.3f %11s %9.3f %9.3f\n", "work (all but wait)",
                      ms(sums[0], frames_), ms(sums[1], frames_), "", ms(sums[2], shown), ms(sums[3], shown)));
    // Covers the wait as well and adds up all threads, so it can exceed the wall time of a frame.
    add(std::snprintf(line, sizeof line, "process cpu ms per frame (all threads): %.3f\n",
                      frames_ > 0 ? processCpuSeconds() * 1e3 / static_cast<double>(frames_) : 0.0));
    return out;
}

}  // namespace engine
