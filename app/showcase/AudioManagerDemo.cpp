/*
 * Builds a small mixing desk out of sprites and text meshes, then links it to the scene's audio
 * manager in both directions. start() lays out the controls through box(), text(), button() and
 * bar(), and stores each button's closure in controls_. A pointer press goes from update()'s hit
 * test to press(), which runs that closure on the manager. lateUpdate() reads the volumes back
 * from the manager into the bars and the status line, so the display follows the manager's state
 * and not the presses.
 */
#include "app/showcase/AudioManagerDemo.h"

#include <algorithm>
#include <cstdio>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/UI.h"
#include "engine/scene/World.h"
#include "game/audio/AudioManager.h"

namespace app {

namespace {

using game::AudioManager;

constexpr float kPanelUnits = 2.56f;  // the "panel" sprite's size in scene units
const engine::Color kButton = engine::Color::rgb8(58, 70, 128);
const engine::Color kTrack = engine::Color::rgb8(18, 20, 34);
const engine::Color kLabel = engine::Color::rgb8(220, 226, 255);

// Looked up again at each use and not stored, since there may be no manager in the scene; callers
// test the result for null.
AudioManager* manager() {
    return AudioManager::instance.get();
}

}  // namespace

engine::Object* AudioManagerDemo::box(const std::string& name, engine::Vec2 at, engine::Vec2 size, engine::Color colour,
                                      int order) {
    engine::Object* o = world().createObject(name);
    o->transform().setParent(&transform(), false);
    o->transform().localPosition = {at.x, at.y, 0};
    // The sprite measures 2.56 units at scale 1, so a box 4 units wide gets the scale 4 / 2.56 =
    // 1.5625.
    o->transform().localScale = {size.x / kPanelUnits, size.y / kPanelUnits, 1};
    auto* r = o->addComponent<engine::SpriteRenderer>();
    r->sprite = world().assets().find<engine::Sprite>("panel");
    r->color = colour;
    r->sortingOrder = order;
    return o;
}

void AudioManagerDemo::text(const std::string& name, const std::string& s, engine::Vec2 at, float height,
                            engine::Color colour) {
    engine::Object* o = world().createObject(name);
    o->transform().setParent(&transform(), false);
    o->transform().localPosition = {at.x, at.y, 0};
    auto* t = o->addComponent<engine::TextMesh>();
    t->text = s;
    t->color = colour;
    t->fontSize = 48;
    // fontSize times characterSize gives the wanted height: 0.36 units is 48 times 0.0075.
    t->characterSize = height / 48;
    t->sortingOrder = 20;
    // The match is on the whole name, so "Status note" stays a fixed text while "Status" is kept
    // for lateUpdate() to rewrite.
    if (name == "Status") status_ = engine::Ref<engine::TextMesh>(t);
}

void AudioManagerDemo::button(const std::string& name, const std::string& label, engine::Vec2 at, engine::Vec2 size,
                              std::function<void()> action) {
    // The label has the sorting order 20 against the box's 5, so it is drawn over it. Its height
    // is half the button's, up to 0.42: a 0.9 high button reaches that limit, since half would be
    // 0.45.
    engine::Object* o = box("Button " + name, at, size, kButton, 5);
    text("Label " + name, label, at, std::min(0.42f, size.y * 0.5f), kLabel);
    // The half size is stored apart from the object because the box's own scale is relative to the
    // panel sprite and can't serve as a size in cell units.
    controls_.push_back({name, o->ref(), size * 0.5f, std::move(action)});
}

AudioManagerDemo::Bar AudioManagerDemo::bar(const std::string& name, engine::Vec2 at, float width, float height,
                                            engine::Color colour) {
    // The fill lies over the track (order 4 over 3) and is 0.7 of its height, so the track shows
    // as a border and as the empty part of the bar.
    box(name + " track", at, {width, height}, kTrack, 3);
    engine::Object* fill = box(name + " fill", at, {width, height * 0.7f}, colour, 4);
    Bar b;
    b.fill = fill->ref();
    b.renderer = engine::Ref<engine::SpriteRenderer>(fill->getComponent<engine::SpriteRenderer>());
    // show() needs the fixed left edge, since the fill's position is its centre and moves as the
    // width changes.
    b.left = at.x - width / 2;
    b.width = width;
    return b;
}

void AudioManagerDemo::show(const Bar& b, float value) {
    engine::Object* fill = b.fill.get();
    if (!fill) return;
    // The value is clamped to 0..1, and a sliver of 0.02 units remains at zero. For a bar 6.6 wide
    // centred on 0.9, left is -2.4; the value 0.5 gives w = 3.3 and the centre -2.4 + 1.65 =
    // -0.75, so the left edge stays in place.
    const float w = std::max(0.02f, b.width * std::clamp(value, 0.0f, 1.0f));
    fill->transform().localPosition.x = b.left + w / 2;
    fill->transform().localScale.x = w / kPanelUnits;
}

void AudioManagerDemo::start() {
    const engine::Color gold = engine::Color::rgb8(255, 208, 90);
    const engine::Color teal = engine::Color::rgb8(80, 210, 190);
    // Tracks, and the two music sources' volumes under them.
    button("GAME", "Track GAME", {-2.2f, 3.3f}, {4, 0.9f}, [] {
        if (auto* m = manager()) m->PlayMusic(AudioManager::tipoMusica::GAME);
    });
    button("MENU", "Track MENU", {2.2f, 3.3f}, {4, 0.9f}, [] {
        if (auto* m = manager()) m->PlayMusic(AudioManager::tipoMusica::MENU);
    });
    text("Source 1 name", "Source 1", {-3.5f, 2.2f}, 0.34f, kLabel);
    text("Source 2 name", "Source 2", {-3.5f, 1.45f}, 0.34f, kLabel);
    sources_[0] = bar("Source 1", {0.9f, 2.2f}, 6.6f, 0.55f, gold);
    sources_[1] = bar("Source 2", {0.9f, 1.45f}, 6.6f, 0.55f, gold);
    // Effects: without position, and at the view's left and right edges (panned there).
    auto atEdge = [](float side) {
        AudioManager* m = manager();
        if (!m) return;
        engine::Vec3 at{};
        if (const engine::Camera* cam = engine::Camera::main()) {
            at = cam->transform().position();
            // Half the view's width is orthographicSize times the aspect: with 5 and 1.6, the
            // edges lie 8 units either side of the camera. Without a main camera the sound is
            // placed at the origin.
            at.x += side * cam->orthographicSize * cam->aspect();
            at.z = 0;
        }
        m->PlaySound(m->GetClipSound(AudioManager::tipoSonido::BUBBLE), at);
    };
    button("LEFT", "< at left", {-3.2f, 0.3f}, {3, 0.9f}, [atEdge] { atEdge(-1); });
    button("2D", "2D sound", {0, 0.3f}, {3, 0.9f}, [] {
        if (auto* m = manager()) m->PlaySound2D(AudioManager::tipoSonido::BOTON);
    });
    button("RIGHT", "at right >", {3.2f, 0.3f}, {3, 0.9f}, [atEdge] { atEdge(1); });
    // The channels.
    const char* names[3] = {"Master", "Sfx", "Music"};
    // The index i picks the name, the current volume and, through the cast, the AudioChannel, so
    // the three must keep the same order.
    for (int i = 0; i < 3; ++i) {
        const float y = -0.9f - 1.0f * static_cast<float>(i);
        const std::string n = names[i];
        text(n + " name", n, {-3.7f, y}, 0.36f, kLabel);
        // i is captured by value because the closure outlives the loop. The current volume is read
        // at the press, so changes made elsewhere are built upon and not overwritten by an old
        // figure.
        auto change = [i](float d) {
            AudioManager* m = manager();
            if (!m) return;
            const float now[3] = {m->masterVolumePercent(), m->sfxVolumePercent(), m->musicVolumePercent()};
            m->SetVolume(now[i] + d, static_cast<AudioManager::AudioChannel>(i));
        };
        // step is read through this when the button is pressed, so a new value counts from the
        // next press without rebuilding the controls.
        button(n + "-", "-", {-2.2f, y}, {0.9f, 0.9f}, [this, change] { change(-step); });
        channels_[i] = bar(n, {0.6f, y}, 4.4f, 0.55f, teal);
        button(n + "+", "+", {3.4f, y}, {0.9f, 0.9f}, [this, change] { change(step); });
    }
    // The volumes in numbers, and what a change does, on two lines inside the cell's frame.
    text("Status", "", {0, -3.65f}, 0.3f, engine::Color::rgb8(150, 160, 200));
    text("Status note", "a change sets master to 1", {0, -4.0f}, 0.26f, engine::Color::rgb8(150, 160, 200));
}

// Takes the first control with this name, so names in controls_ have to differ; the channel name
// in "Sfx-" and "Music-" keeps the rows apart.
bool AudioManagerDemo::press(const std::string& name) {
    for (const Control& c : controls_)
        if (c.name == name) {
            engine::World::dispatch(*this, "press", c.action);
            return true;
        }
    return false;
}

void AudioManagerDemo::update() {
    // Acts on the frame the button goes down, so holding it doesn't repeat the change.
    if (!engine::Input::getMouseButtonDown(0)) return;
    const engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    const engine::Vec2 m = engine::Input::mousePosition();
    const engine::Vec3 p = cam->screenToWorldPoint({m.x, m.y, 0});
    for (const Control& c : controls_) {
        const engine::Object* o = c.object.get();
        if (!o) continue;
        const engine::Vec3 at = o->transform().position();
        const engine::Vec3 k = transform().lossyScale();
        // The half sizes are in cell units and the pointer is in world units, hence the cell's
        // scale k: at scale 0.5, a button 4 by 0.9 is hit within 1 unit across and 0.225 up or
        // down. The test is along the world's axes and takes no account of rotation.
        if (std::abs(p.x - at.x) <= c.half.x * k.x && std::abs(p.y - at.y) <= c.half.y * k.y) {
            press(c.name);
            // One press runs one action: the first control hit ends the search.
            return;
        }
    }
}

void AudioManagerDemo::lateUpdate() {
    AudioManager* m = manager();
    if (!m) {
        if (auto* s = status_.get()) s->text = "no AudioManager in the scene";
        return;
    }
    for (int i = 0; i < 2; ++i) {
        const engine::AudioSource* s = m->musicSource(i);
        // A stopped source is drawn as zero whatever volume it still holds.
        show(sources_[i], s && s->isPlaying() ? s->volume : 0);  // what is heard
        if (auto* r = sources_[i].renderer.get())
            r->color = i == m->activeMusicSourceIndex() ? engine::Color::rgb8(255, 208, 90)
                                                        : engine::Color::rgb8(150, 120, 60);
    }
    const float ch[3] = {m->masterVolumePercent(), m->sfxVolumePercent(), m->musicVolumePercent()};
    for (int i = 0; i < 3; ++i) show(channels_[i], ch[i]);
    if (auto* s = status_.get()) {
        char line[96];
        std::snprintf(line, sizeof line, "master %.1f   sfx %.1f   music %.1f", ch[0], ch[1], ch[2]);
        s->text = line;
    }
}

}  // namespace app
