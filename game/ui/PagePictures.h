#pragma once
// Large pictures wanted only now and then (the how-to-play's pages). Each one's sprite is in the
// asset library from the start, with its size, so a scene finds it by name; its picture is made
// only while it is wanted, ahead of time in the background, and let go once it is not. The
// painters hold pictures weakly, so a picture let go frees its textures as well.
//
// Everything here runs on the main thread but the makers, which run on their own threads (or,
// without threads, when the picture is first needed).
#include <atomic>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Sprite.h"

namespace game {

class PagePictures {
public:
    // The how-to-play's pages, in the asset library under this name.
    static constexpr const char* kIntroPages = "intro_pages";
    using Maker = std::function<engine::Image()>;
    enum class Want {
        None,  // let go (one still being made is thrown away when it is done)
        Soon,  // made in the background if it is not there (see setMakeAhead), and kept
        Now,   // there when this returns: waits for the background, or makes it here
    };

    explicit PagePictures(std::launch policy = std::launch::async) : policy_(policy) {}
    // Whether Soon makes pictures ahead of time (on by default). Off where nobody looks at the
    // frames as they come, as in a bot's session: a picture is then made only when wanted Now.
    void setMakeAhead(bool on) { ahead_ = on; }
    PagePictures(const PagePictures&) = delete;
    PagePictures& operator=(const PagePictures&) = delete;
    ~PagePictures();

    // A sprite without a picture (its rect and scale already set) and what makes the picture.
    void add(std::shared_ptr<engine::Sprite> sprite, Maker make);

    std::size_t size() const { return entries_.size(); }
    // The index of the entry with this sprite, or -1 when the sprite is not one of them.
    int indexOf(const engine::Sprite* sprite) const;
    // What entry i is wanted for now (called every frame: a picture made in the background
    // moves into its sprite at the first call after it is done).
    void want(std::size_t i, Want w) const;
    bool present(std::size_t i) const;
    // Whether no picture is held or on its way.
    bool idle() const;
    // Pictures that were asked for Now with nothing made ahead: each one was a pause.
    int madeLate() const { return late_; }

private:
    struct Entry {
        std::shared_ptr<engine::Sprite> sprite;
        Maker make;
        std::future<engine::Image> pending;
        std::shared_ptr<std::atomic<bool>> finished;  // set by the maker of `pending`
        bool done() const;                            // pending and made: get() will not wait
    };
    // The library hands out its assets const; wanting a picture changes which of them are held,
    // never what a sprite shows once it is drawn.
    mutable std::vector<Entry> entries_;
    mutable int late_ = 0;
    std::launch policy_;
    bool ahead_ = true;
};

}  // namespace game
