#include "game/objects/AutoDie.h"

#include "engine/log.h"
#include "game/objects/ObjectPool.h"

namespace game {

void AutoDie::onEnable() {
    invoke("Die", lifeTime, [this] { Die(); });
}

void AutoDie::onDisable() {
    cancelInvoke("Die");
}

void AutoDie::Die() {
    ObjectPool* pool = ObjectPool::current.get();
    if (!pool) {
        engine::Log::write("AutoDie: no object pool to give \"" + gameObject().name + "\" back to");
        return;
    }
    engine::Object& self = gameObject();
    pool->PoolObject(&self);
    // The parent as it stands now: the pool's container when the object itself went back.
    if (engine::Object* parent = self.transform().parentObject()) pool->PoolObject(parent);
}

}  // namespace game
