#pragma once
// A block of the board: its value, picture and colour group, and its exit when cleared.
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Fields.h"
#include "engine/time/Routine.h"

namespace game {

class BlockManager : public engine::Behaviour<BlockManager> {
public:
    static constexpr const char* kTypeName = "BlockManager";

    engine::Ref<engine::Object> TemplateMatch;  // effect cloned where the block is cleared

private:
    // Where the picture goes; the object's own sprite display unless the scene sets another.
    engine::Ref<engine::SpriteRenderer> spriteRenderer;

public:
    int numBlock = 0;
    int colorBlock = 0;  // 1 to 8; stays as it is for a value without a group
    std::vector<engine::Asset<engine::Sprite>> vSprite;

    // Bounds of the next draw, shared with the block controller: minBlock <= value < maxBlock.
    inline static int minBlock = 0;
    inline static int maxBlock = 0;

    template <class V>
    static void fields(V& v) {
        v("TemplateMatch", &BlockManager::TemplateMatch);
        v("spriteRenderer", &BlockManager::spriteRenderer);
        v("numBlock", &BlockManager::numBlock);
        v("colorBlock", &BlockManager::colorBlock);
        v("vSprite", &BlockManager::vSprite);
    }

    // The colour group (1 to 8) of a block value, or 0 for a value without one.
    static int grupoColor(int valor);
    // Both values have a colour group and it is the same one.
    static bool mismoColor(int block1, int block2);

    void awake() override;
    // Draws the value with the bounds in force on the block's first frame.
    void start() override;

    // The block's exit: effect, pop-up and fly-off; the fly-off destroys the object.
    void Destroy();
    engine::Routine DestroyBlockFunction();
};

}  // namespace game
