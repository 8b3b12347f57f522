// PNG files of the screen (libpng lives in png.cpp alone).
#pragma once

#include <cstdint>
#include <string>

#include "pc/host_link.h"

namespace host {

// Mode 13h: 320x200, 8-bit indexed, PLTE from the DAC. Text mode: rendered as the window
// shows it (render.h), RGB. False (and errno-style message in `error`) when the file cannot
// be written.
bool write_screen_png(const std::string& path, const pc::ScreenView& screen, std::string* error);

bool write_rgb_png(const std::string& path, int width, int height, const uint8_t* rgb,
                   std::string* error);

}  // namespace host
