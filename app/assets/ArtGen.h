#pragma once
// The game's pictures, drawn by code at start-up: block tiles, board cells, background, the clear
// effect, panels and icons. Everything is anti-aliased, straight-alpha RGBA.
#include <array>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/render/Image.h"

namespace runestack::assets {

// Colour group (1..8) of a block value, by the table of the block pieces; 0 outside 0..25.
int colourGroup(int value);

// The tile colour of a colour group (1..8); a neutral grey for any other number.
engine::Color groupColour(int group);

// The picture of block value 0..25, size x size pixels (sizes below 8 count as 8). Blocks of one
// colour group share the hue and the glyph (1 circle, 2 square, 3 triangle, 4 diamond, 5 star,
// 6 hexagon, 7 plus, 8 heart); within a group the values differ by their pips (1 to 4 dots under
// the glyph). A value outside 0..25 gets a grey tile without glyph.
engine::Image blockPicture(int value, int size = 128);

// The pictures of values 0..25 (index = value), the same as blockPicture but about three times
// faster, since the eight groups' tiles are drawn once.
std::vector<engine::Image> blockPictures(int size = 128);

// One recessed, translucent cell of the board.
engine::Image boardCell(int size = 128);

// The screen's backdrop: a vertical gradient with a faint lattice of rune diamonds.
engine::Image background(int w, int h);

// A white-gold burst with sparkles, for a clearing block (tint it with the sprite colour).
engine::Image matchEffect(int size = 128);

// A rounded panel or button face in the given colour (its alpha is kept), with rim, gloss and
// a soft shadow under it.
engine::Image roundedPanel(int w, int h, engine::Color colour);

enum class IconKind {
    MusicOn,
    MusicOff,
    SoundOn,
    SoundOff,
    Play,
    Pause,
    Home,
    Share,
    Star,
    Games,
    Privacy,
    Retry,
    Close
};

inline constexpr std::array<IconKind, 13> kAllIconKinds{
    IconKind::MusicOn, IconKind::MusicOff, IconKind::SoundOn, IconKind::SoundOff, IconKind::Play,
    IconKind::Pause,   IconKind::Home,     IconKind::Share,   IconKind::Star,     IconKind::Games,
    IconKind::Privacy, IconKind::Retry,    IconKind::Close};

// "MusicOn", "Play", ...: the enumerator's name, for sprite names.
std::string_view iconName(IconKind kind);

// A white glyph on transparent, size x size pixels.
engine::Image icon(IconKind kind, int size = 96);

// The program's icon for the desktop (menus, window, package): three rune blocks stacked on a
// dark tile, the lower two of one colour. Below 48 pixels, one rune tile alone, which still
// reads at that size.
engine::Image appIcon(int size);

// The pictures of the how-to-play pages, size x size: a small board that shows, page by page,
// 0 moving the falling block (arrows and a tap beside it), 1 dropping it, 2 a run of three of one
// colour group clearing, 3 a stack reaching the top row. Any other page is a plain board.
inline constexpr int kIntroPages = 4;
engine::Image introPicture(int page, int size = 512);

}  // namespace runestack::assets
