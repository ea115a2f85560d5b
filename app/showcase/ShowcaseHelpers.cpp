/*
 * Keeps the showcase's demos running inside grid cells by adjusting objects, the main camera and
 * other scripts from outside. Registration makes the components known; after that each one works
 * from its own callbacks and looks its partners up again when it needs them, skipping the work
 * when one is missing. Most corrections happen in lateUpdate, on top of what the demo scripts did
 * in that frame. The camera loan is the one piece with shared state: two instances on one object
 * pass a saved pose between them.
 */
#include "app/showcase/ShowcaseHelpers.h"

#include <cmath>
#include <cstdio>

#include "engine/physics/Physics3D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Clock.h"
#include "game/toolbox/ColumnSpawnScript.h"
#include "game/toolbox/DragDropScript.h"
#include "game/toolbox/FrustumViewer_V1.h"
#include "game/toolbox/visibleInCamera.h"

namespace app {

void registerShowcaseHelpers() {
    engine::ComponentRegistry::add<ShowcaseRestart>();
    engine::ComponentRegistry::add<ShowcaseClick>();
    engine::ComponentRegistry::add<ShowcaseColumnRange>();
    engine::ComponentRegistry::add<ShowcasePin>();
    engine::ComponentRegistry::add<ShowcaseFrustum>();
    engine::ComponentRegistry::add<ShowcaseCameraLoan>();
    engine::ComponentRegistry::add<ShowcaseDragLift>();
}

// A negative next_ marks the first run with a target, the only time home_ is recorded. The
// following time counts from now, so a long frame causes one restart and no burst of late ones:
// with every = 3, a restart at 10.2 leads to the next at 13.2 or just after.
void ShowcaseRestart::update() {
    engine::Object* o = target.get();
    if (!o) return;
    const double now = engine::Time::time();
    if (next_ < 0) home_ = o->transform().localPosition;
    if (next_ < 0 || now >= next_) {
        o->setActive(false);
        // Moved while switched off, so whatever runs on enabling already finds the object at its
        // starting place.
        o->transform().localPosition = home_;
        o->setActive(true);
        next_ = now + every;
    }
}

void ShowcaseColumnRange::start() {
    auto* spawner = gameObject().getComponent<game::ColumnSpawnScript>();
    const engine::Object* cell = transform().parentObject();
    if (!spawner || !cell) return;
    // The height in the scene, not the local one: for a cell at y 20, a range of -2 to 3 becomes
    // 18 to 23. Both ends shift equally, so the range keeps its width.
    const float y = cell->transform().position().y;
    spawner->columnMin += y;
    spawner->columnMax += y;
}

void ShowcaseClick::onPointerDown() {
    engine::runCalls(onClick, "ShowcaseClick.onClick");
}

void ShowcaseFrustum::lateUpdate() {
    const engine::Camera* cam = eye.get();
    if (!cam) return;
    const auto c = game::FrustumViewer_V1::CalculateCorners(*cam);
    if (auto* line = gameObject().getComponent<engine::LineRenderer>()) {
        // One line over every edge: the near loop, then along the far loop with a visit back to
        // each near corner.
        const auto& n = c.nearCorners;
        const auto& f = c.farCorners;
        line->useWorldSpace = true;
        // Sixteen points give fifteen segments: the twelve edges of the volume, plus three side
        // edges drawn a second time on the way back from n[1], n[2] and n[3].
        line->points = {n[0], n[1], n[2], n[3], n[0], f[0], f[1], n[1], f[1], f[2], n[2], f[2], f[3], n[3], f[3], f[0]};
    }
    if (engine::Object* m = marker.get()) {
        const double t = engine::Time::time();
        // Swings smoothly between 0 and 1: 0 at t = 0, 1 at about 2.1 s, and 0 again at about 4.2
        // s.
        const float along = static_cast<float>(0.5 - 0.5 * std::cos(t * 1.5));
        engine::Vec3 p = game::FrustumViewer_V1::GetPointFrustumCamera(*cam, 4, along);
        // The marker keeps its own depth; only x and y follow the volume.
        p.z = m->transform().position().z;
        m->transform().setPosition(p);
    }
    if (engine::Object* o = probe.get()) {
        const engine::Collider3D* collider = nullptr;
        // Takes the first component of any 3D collider type. When none matches, the last failed
        // cast leaves the pointer null and the tint below is skipped.
        for (auto& comp : o->components())
            if ((collider = dynamic_cast<const engine::Collider3D*>(comp.get()))) break;
        if (auto* r = o->getComponent<engine::SpriteRenderer>(); r && collider)
            r->color = game::visibleInCamera::isVisible(*cam, *collider) ? seen : unseen;
    }
}

// Called from both swap and lateUpdate, because either may come first. It must convert the angles
// only once, or it would overwrite the rotation that a finished drag handed back.
void ShowcaseCameraLoan::begin() {
    if (started_) return;
    standInRotation_ = engine::Quat::euler(standInAngles.x, standInAngles.y, standInAngles.z);
    started_ = true;
}

void ShowcaseCameraLoan::swap() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    engine::Transform& t = cam->transform();
    if (!giveBack) {
        begin();
        heldPosition_ = t.position();
        heldRotation_ = t.rotation();
        t.setPosition(standInPosition);
        t.setRotation(standInRotation_);
        lent_ = true;
        return;
    }
    // The lender is the first of this kind on the object.
    auto* lender = gameObject().getComponent<ShowcaseCameraLoan>();
    // Without a loan under way there is no saved pose to restore, so the camera is left alone.
    if (!lender || lender == this || !lender->lent_) return;
    lender->standInPosition = t.position();
    lender->standInRotation_ = t.rotation();
    lender->standInAngles = t.eulerAngles();
    t.setPosition(lender->heldPosition_);
    t.setRotation(lender->heldRotation_);
    lender->lent_ = false;
}

void ShowcaseCameraLoan::lateUpdate() {
    if (giveBack) return;
    begin();
    // Side view: heights 6.4 to 15.8 over the lower two thirds of the cell; the sight points down
    // by the camera's x angle.
    const float height = -3.4f + (standInPosition.y - 6.4f) * 0.55f;
    // Degrees to radians. The default 37 gives a direction of about (0.80, -0.60), so the
    // five-unit sight runs from (-3.2, -0.8) to about (0.8, -3.8).
    const float down = standInAngles.x * 0.017453292f;
    const engine::Vec3 dir{std::cos(down), -std::sin(down), 0};
    if (engine::Object* r = rig.get()) r->transform().localPosition = {-3.2f, height, r->transform().localPosition.z};
    if (engine::LineRenderer* s = sight.get()) {
        s->useWorldSpace = false;
        const engine::Vec3 from{-3.2f, height, 0};
        s->points = {from, from + dir * 5.0f};
    }
    if (engine::TextMesh* text = readout.get()) {
        char line[64];
        std::snprintf(line, sizeof line, "x angle %.0f, height %.1f", standInAngles.x, standInPosition.y);
        text->text = line;
    }
}

// The lift is added to the object's current height, so it relies on the drag script setting that
// height afresh each frame; otherwise the lifts would add up. In a cell at y 20, an object held at
// 0.6 ends at 20.6. Objects that are not direct children of this one are left alone.
void ShowcaseDragLift::lateUpdate() {
    auto* drag = gameObject().getComponent<game::DragDropScript>();
    if (!drag || !drag->isMouseDragging) return;
    engine::Object* target = drag->getTarget.get();
    if (!target || target->transform().parentObject() != &gameObject()) return;
    engine::Vec3 p = target->transform().position();
    p.y += transform().position().y;
    target->transform().setPosition(p);
}

}  // namespace app
