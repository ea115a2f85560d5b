#include "game/objects/MoveFloatingText.h"

#include <algorithm>

#include "engine/Error.h"
#include "engine/log.h"
#include "engine/render/UI.h"
#include "engine/scene/World.h"
#include "game/objects/ObjectPool.h"

namespace game {

void MoveFloatingText::Nuevo(const engine::Object* objectTemplate, engine::Vec3 posSource, engine::Vec3 posTarget,
                             const std::string& texto, engine::Color32 color) {
    ObjectPool* pool = ObjectPool::current.get();
    engine::Object* o = pool ? pool->GetObject(objectTemplate) : nullptr;
    if (!o) {
        engine::Log::write("MoveFloatingText.Nuevo: the pool has no \"" +
                           (objectTemplate ? objectTemplate->name : std::string()) + "\" to give; \"" + texto +
                           "\" is not shown");
        return;
    }
    auto* mesh = o->getComponent<engine::TextMesh>();
    if (mesh) mesh->color = color.toColor();
    o->transform().setPosition(posSource);
    if (mesh) {
        mesh->characterSize = kStartSize;
        mesh->text = texto;
    }
    if (auto* m = o->getComponent<MoveFloatingText>()) m->destino = posTarget;
    o->setActive(true);
}

void MoveFloatingText::awake() {
    textMeshTMP =
        engine::require(gameObject().getComponent<engine::TextMesh>(), "MoveFloatingText: the object has no TextMesh");
}

void MoveFloatingText::onEnable() {
    // One give-back per showing: a call left from an earlier showing would hand this object
    // back while its new user still shows it, and list it twice in the pool.
    cancelInvoke("Die2");
    invoke("Die2", 1.0, [this] { Die2(); });
}

void MoveFloatingText::update() {
    engine::Transform& t = transform();
    const engine::Vec3 here = t.position();
    const engine::Vec3 to = destino - here;
    const float distance = to.magnitude();
    const float step = speed * engine::Time::deltaTime();
    t.setPosition(distance <= step || distance == 0 ? destino : here + to * (step / distance));
    if (engine::TextMesh* mesh = textMeshTMP.get())
        mesh->characterSize = std::max(kMinSize, mesh->characterSize - kShrinkPerFrame);
}

void MoveFloatingText::Die2() {
    // Given back already (or put away by someone else): nothing to do.
    if (!gameObject().activeInHierarchy()) return;
    if (ObjectPool* pool = ObjectPool::current.get()) pool->PoolObject(&gameObject());
}

}  // namespace game
