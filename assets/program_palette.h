// The palettes the programs load, as the painter mixes colours: the generators paint with the
// very lists the intro and the game put into the DAC, so the pictures' bytes mean what they show.
#pragma once

#include <array>
#include <cstddef>

#include "game/title_colours.h"
#include "intro/intro_palette.h"
#include "raster.h"

namespace art {

template <std::size_t N>
std::array<Colour, N> colours_of(const RGBUnit (&entries)[N]) {
    std::array<Colour, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = {double(entries[i].red), double(entries[i].green), double(entries[i].blue)};
    return out;
}

// Intro: entry 0 is the lilac grey of the screen, 74 white; the red-to-orange ramp lies at 15, 16,
// 27, 28, 38, 39, 49, 50, 58, 59 and 64 to 73; all others are pale lilac and blue-grey.
inline const std::array<Colour, 75> intro_colours = colours_of(zrvintro::intro_palette);

// Title: entry 0 is black, 15 the green in which the BIOS prints the win counts over the
// picture, 234 full red and 235 white. Between them: greys going blue, reds, purples, browns,
// oranges and yellows, bright greens and a few sky blues.
inline const std::array<Colour, 236> title_palette_colours = colours_of(zorvane::title_colours);

}  // namespace art
