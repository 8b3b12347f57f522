// The three programs as the hosts and the lockstep see them: name, title, entry, what
// controllers press, where the players' keys are, the files a joining machine is sent, the icon.
// The window's executables and the browser's module take them from here.
#pragma once

#include "app/game_controller_keys.h"
#include "app/intro_controller_keys.h"
#include "app/overlays.h"
#include "game/title.h"
#include "host/program.h"
#include "intro/zrvintro.h"
#include "kb/bindings.h"
#include "setup/zrvsetup.h"

#ifndef __EMSCRIPTEN__
#include "app/icon.h"
#endif

namespace app {

// What the programs read: the players' keys, the title picture and the cube's. The game is played
// in lockstep on the waiting machine's copies of all three.
inline constexpr const char* data_files[] = {kb::bindings_file, "title.raw", "cube.raw"};

#ifndef __EMSCRIPTEN__
inline constexpr host::Icon (*program_icon)() = game_icon;
#else
// The page's icon is the page's own.
inline constexpr host::Icon (*program_icon)() = nullptr;
#endif

inline constexpr host::Program zorvane_program{"zorvane",           "Zorvane",         zorvane::zorvane_main,
                                               game_controller_keys, game_bindings, data_files,
                                               program_icon,         true,          game_labels};
// The setup and the intro play on one machine. The setup learns the keys pressed on it: with
// another machine's keys taken as this seat's it would save what nobody pressed, into the
// waiting machine's own file. The intro has nothing to play together. Game controllers press
// nothing in the setup: the program learns the keys of the keyboard.
inline constexpr host::Program zrvsetup_program{"zrvsetup", "Zorvane keys", zrvsetup::zrvsetup_main, {}, {}, {},
                                                program_icon};
inline constexpr host::Program zrvintro_program{"zrvintro", "Zorvane intro", zrvintro::zrvintro_main,
                                                intro_controller_keys, {}, {}, program_icon};

}  // namespace app
