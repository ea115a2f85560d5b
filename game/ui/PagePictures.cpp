#include "game/ui/PagePictures.h"

#include <utility>

namespace game {

bool PagePictures::Entry::done() const {
    return pending.valid() && finished && finished->load(std::memory_order_acquire);
}

PagePictures::~PagePictures() {
    // A maker still running finishes before its entry goes (the futures of std::async wait).
    for (Entry& e : entries_)
        if (e.pending.valid()) e.pending.wait();
}

void PagePictures::add(std::shared_ptr<engine::Sprite> sprite, Maker make) {
    entries_.push_back({std::move(sprite), std::move(make), {}, {}});
}

int PagePictures::indexOf(const engine::Sprite* sprite) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].sprite.get() == sprite) return static_cast<int>(i);
    return -1;
}

bool PagePictures::present(std::size_t i) const {
    return i < entries_.size() && entries_[i].sprite->image != nullptr;
}

bool PagePictures::idle() const {
    for (const Entry& e : entries_)
        if (e.sprite->image || e.pending.valid()) return false;
    return true;
}

void PagePictures::want(std::size_t i, Want w) const {
    if (i >= entries_.size()) return;
    Entry& e = entries_[i];
    if (w == Want::None) {
        // A deferred maker has not run: dropping it costs nothing. One running finishes first.
        if (e.done() || policy_ == std::launch::deferred) e.pending = {};
        e.sprite->image.reset();
        return;
    }
    if (e.done()) e.sprite->image = std::make_shared<const engine::Image>(e.pending.get());
    if (e.sprite->image) return;
    if (w == Want::Soon) {
        if (!e.pending.valid() && ahead_) {
            // The maker says when it is done: the frame looks without waiting (or reading a clock).
            e.finished = std::make_shared<std::atomic<bool>>(false);
            e.pending = std::async(policy_, [make = e.make, finished = e.finished] {
                engine::Image made = make();
                finished->store(true, std::memory_order_release);
                return made;
            });
        }
        return;
    }
    if (e.pending.valid()) {
        // Made ahead but not done yet (or made on request, without threads): wait for it.
        e.sprite->image = std::make_shared<const engine::Image>(e.pending.get());
        return;
    }
    ++late_;
    e.sprite->image = std::make_shared<const engine::Image>(e.make());
}

}  // namespace game
