/*
 * Fills the component registry with the engine's own types, so that they can be created from a
 * name. Each line stores a factory under the type's kTypeName, and no component is built here. The
 * call has to come before the first lookup of one of these names, since ComponentRegistry::create
 * returns null for a name not yet in the table.
 */
#include "engine/scene/Builtins.h"

#include "engine/audio/AudioSource.h"
#include "engine/input/KeyAlias.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics3D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animation.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFit.h"
#include "engine/render/CameraShake.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/UI.h"
#include "engine/render/UIGraphic.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/BannerSpace.h"
#include "engine/ui/Button.h"
#include "engine/ui/CallsOnEnable.h"
#include "engine/ui/KeyboardNavigation.h"
#include "engine/ui/Notice.h"
#include "engine/ui/RowLayout.h"

namespace engine {

// A type listed here needs a kTypeName and a default constructor, because the stored factory is a
// plain make_unique of it. The order of the lines has no effect while the names differ, as the
// table is sorted by name; if two types had the same kTypeName, the later line would replace the
// earlier. Running the function again just stores equivalent factories over the old ones.
void registerBuiltinComponents() {
    ComponentRegistry::add<Camera>();
    ComponentRegistry::add<SpriteRenderer>();
    ComponentRegistry::add<Canvas>();
    ComponentRegistry::add<RectTransform>();
    ComponentRegistry::add<UIImage>();
    ComponentRegistry::add<UIText>();
    ComponentRegistry::add<TextMesh>();
    ComponentRegistry::add<Animation>();
    ComponentRegistry::add<Rigidbody3D>();
    ComponentRegistry::add<BoxCollider3D>();
    ComponentRegistry::add<SphereCollider3D>();
    ComponentRegistry::add<CapsuleCollider3D>();
    ComponentRegistry::add<AudioSource>();
    ComponentRegistry::add<CameraShake>();
    ComponentRegistry::add<Button>();
    ComponentRegistry::add<CallsOnEnable>();
    ComponentRegistry::add<KeyAlias>();
    ComponentRegistry::add<Rigidbody2D>();
    ComponentRegistry::add<BoxCollider2D>();
    ComponentRegistry::add<CircleCollider2D>();
    ComponentRegistry::add<Physics2DSettings>();
    ComponentRegistry::add<ParticleSystem>();
    ComponentRegistry::add<MeshFilter>();
    ComponentRegistry::add<MeshRenderer>();
    ComponentRegistry::add<LineRenderer>();
    ComponentRegistry::add<GridLayoutGroup>();
    ComponentRegistry::add<CameraFit>();
    ComponentRegistry::add<BannerSpace>();
    ComponentRegistry::add<KeyboardNavigation>();
    ComponentRegistry::add<Notice>();
    ComponentRegistry::add<RowLayout>();
}

}  // namespace engine
