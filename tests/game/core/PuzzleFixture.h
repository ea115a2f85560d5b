/*
 * Wires the puzzle's components together in SetUp and gives derived tests helpers to fill the
 * board, advance time and read results. Components whose fields must be complete at activation sit
 * on objects that are switched on only after wiring. The board grids belong to the controller
 * behind mg, and place writes both of them together with the block's own number. Time moves only
 * through frame, which runs the backend against the world; runMatcher and settledScore are loops
 * or long runs of it. Some game state is static and outlives a test, so SetUp resets it before
 * building anything.
 */
#pragma once
// A small puzzle scene built in code: camera, 8 x 8 board, score counter, sounds, block
// template with 26 pictures, effect and pop-up templates, and the controller with its swipe
// recogniser. Tests set grids, step frames and drive input through the headless backend.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/Animation.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/UI.h"
#include "engine/scene/World.h"
#include "game/audio/ManagerAudio.h"
#include "game/core/BlockManager.h"
#include "game/core/ManagerGame.h"
#include "game/core/ScoreToolTip.h"
#include "game/core/SwipeGestures.h"
#include "game/core/Tablero.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/objects/ManagerContenido.h"
#include "game/ui/BaseContador.h"
#include "platform/headless/HeadlessBackend.h"

namespace puzzle {

using engine::Object;
using engine::Vec3;

// Derived tests get a fresh world each, because googletest constructs a new fixture object per
// test.
class PuzzleFixture : public ::testing::Test {
protected:
    // Declared first and so destroyed last, after the backend and the log capture. The raw
    // pointers below refer to things made in this world and must not be used beyond it.
    engine::World world;
    engine::LogCapture cap;
    headless::HeadlessBackend backend;
    game::ManagerGame* mg = nullptr;
    game::BaseContador* score = nullptr;
    Object* piece = nullptr;

    void SetUp() override {
        engine::Random::seed(7);
        // The singleton and the two block limits are static. runMatcher raises maxBlock to 25, for
        // instance, and without the reset the next test in the process would start with that
        // value.
        game::ManagerGameSingleton::_instance.reset();
        game::BlockManager::minBlock = 0;
        game::BlockManager::maxBlock = 0;
        backend.setScreen(540, 960);

        Object* cam = world.createObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().localPosition = {0, 0, -10};
        cam->addComponent<engine::Camera>()->orthographicSize = 9.6f;

        // Gives 441 samples at 44100 Hz in one channel, a 10 ms sound, so clips stay tiny while
        // keeping the names that sounds() counts by.
        auto clipOf = [](const char* name) {
            return std::make_shared<engine::AudioClip>(
                engine::AudioClip{name, 44100, 1, std::vector<float>(441, 0.1f)});
        };
        Object* audio = world.createObject("Audio");
        // Kept inactive until the sound groups are filled in, so that activation finds the
        // complete list. The board, counter, registry and controller below follow the same
        // pattern.
        audio->setActive(false);
        audio->addComponent<engine::AudioSource>();
        audio->addComponent<engine::AudioSource>();
        auto* ma = audio->addComponent<game::ManagerAudio>();
        ma->soundGroups = {{game::tipoSonido::ACIERTO, clipOf("ACIERTO")},
                           {game::tipoSonido::TOQUE2, clipOf("TOQUE2")},
                           {game::tipoSonido::FINAL, clipOf("FINAL")},
                           {game::tipoSonido::CLICK2, clipOf("CLICK2")}};
        audio->setActive(true);

        Object* cellTpl = world.createTemplate("Cell");
        Object* boardObj = world.createObject("Tablero");
        boardObj->setActive(false);
        auto* board = boardObj->addComponent<game::Tablero>();
        board->CellTemplate = cellTpl;
        // With this spacing the outer cell centres of eight columns lie at 3.5 x 1.47 = 5.145
        // either side of the middle.
        board->separacion = 1.47f;
        boardObj->setActive(true);

        Object* counter = world.createObject("Score");
        counter->setActive(false);
        auto* text = counter->addComponent<engine::UIText>();
        score = counter->addComponent<game::BaseContador>();
        score->texto = text;
        score->valorFinal = 1e9f;
        score->pausa = true;
        score->isEntero = true;
        score->updateSpeed = 30;  // count-ups settle within a second
        counter->setActive(true);

        Object* gmObj = world.createObject("ManagerGameSingleton");
        auto* gm = gmObj->addComponent<game::ManagerGameSingleton>();
        gm->cBaseContador = score;

        // Pop-ups through the registry, with a short clip so they go away.
        auto fade = std::make_shared<engine::AnimationClip>();
        fade->name = "fade";
        // The last key at 0.5 makes the clip half a second long, and a pop-up goes once its
        // animation stops playing.
        fade->tracks.push_back({"", engine::AnimProperty::PositionY, {{0, 0}, {0.5f, 1}}});
        Object* tip = world.createTemplate("ScoreToolTip");
        auto* anim = tip->addComponent<engine::Animation>();
        anim->clip = fade;
        // The right side of an assignment is evaluated first in C++17, so the text component is
        // added before the pop-up component that refers to it.
        tip->addComponent<game::ScoreToolTip>()->text = tip->addComponent<engine::UIText>();
        Object* registry = world.createObject("Contenido");
        registry->setActive(false);
        // The registry files the template under its object name, so the name "ScoreToolTip" given
        // above matters.
        registry->addComponent<game::ManagerContenido>()->cItems = {{tip, "ui"}};
        registry->setActive(true);

        Object* effect = world.createTemplate("Effect");
        piece = world.createTemplate("Block");
        piece->addComponent<engine::SpriteRenderer>();
        auto* bm = piece->addComponent<game::BlockManager>();
        bm->TemplateMatch = effect;
        // The position in vSprite is the block value, which gives the values 0 to 25 that the
        // board may hold.
        for (int v = 0; v < 26; ++v) {
            auto s = std::make_shared<engine::Sprite>();
            s->name = "block_" + std::to_string(v);
            bm->vSprite.push_back(s);
        }

        Object* padre = world.createObject("BlockPadre");
        Object* game = world.createObject("Game");
        game->setActive(false);
        game->addComponent<game::SwipeGestures>();
        mg = game->addComponent<game::ManagerGame>();
        mg->BlockPadre = padre;
        mg->BlockPiece = piece;
        mg->timeNew = 0.1f;
        mg->timePaso = 0.1f;
        mg->leftButton = engine::KeyCode::LeftArrow;
        mg->rightButton = engine::KeyCode::RightArrow;
        mg->turboButton = engine::KeyCode::DownArrow;
        game->setActive(true);
        // One frame runs here so that tests start on a scene that has been through its first
        // update.
        frame();
    }

    void frame(int n = 1) { backend.run(world, n); }

    // Places a block of value v at (r, c) as if it had come to rest there.
    Object* place(int r, int c, int v) {
        // The value grid, the object grid and numBlock have to agree, or the board breaks the rule
        // that a cell's value matches its object. An object already in the cell is not removed:
        // only the grid entry is replaced. The world owns the returned block.
        Object* b = world.instantiate(*piece, &mg->BlockPadre->transform());
        b->transform().localPosition = {mg->CalculateXTransform(c), mg->CalculateYTransform(r), 0};
        auto* bm = b->getComponent<game::BlockManager>();
        bm->numBlock = v;
        mg->blockTableroValores(r, c) = v;
        mg->blockObjects(r, c) = b;
        return b;
    }

    // Runs the matcher as the play routine would after a block came to rest.
    int runMatcher(int maxFrames = 600) {
        game::BlockManager::maxBlock = 25;
        // The state is set before the routine starts because the loop below waits for it to become
        // nuevo; if it already were nuevo, the loop would end at once with 0 frames.
        mg->estadoBlock = game::estadBlockTipo::encontrando;
        mg->startRoutine("findMatch", mg->findMatch());
        int frames = 0;
        while (mg->estadoBlock != game::estadBlockTipo::nuevo && frames < maxFrames) {
            frame();
            ++frames;
        }
        // A result equal to maxFrames can mean that the matcher did not finish, so tests that care
        // should check the state or the count.
        return frames;
    }

    // Counts from the start of the event list, not since the last call; compare two readings to
    // see what one step played. The const_cast lets this reader stay const and the events are only
    // read.
    std::size_t sounds(const char* clip) const {
        std::size_t n = 0;
        for (const auto& e : const_cast<engine::World&>(world).audio().events())
            if (e.clip == clip) ++n;
        return n;
    }

    // The score once its count-up has finished.
    float settledScore() {
        // The whole world advances by these 240 frames, not just the counter, so a game still in
        // play moves on as well.
        frame(240);
        return score->contador;
    }

    int value(int r, int c) const { return mg->blockTableroValores(r, c); }
};

}  // namespace puzzle
