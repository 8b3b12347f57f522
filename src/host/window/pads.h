// SDL's game controllers for the window: opened as they are plugged in (those plugged in before
// the window opened come the same way), their events as calls on the pads' keys.
#pragma once

#include <SDL.h>

#include <vector>

#include "host/pad_keys.h"

namespace host {

class WindowPads {
public:
    // Starts SDL's game controllers; without them (none can be read here) nothing comes.
    explicit WindowPads(PadKeys& keys);
    ~WindowPads();
    WindowPads(const WindowPads&) = delete;
    WindowPads& operator=(const WindowPads&) = delete;
    // Takes a controller's event; false for any other.
    bool handle(const SDL_Event& e, PadKeys::Clock::time_point now);

private:
    PadKeys& keys_;
    bool started_ = false;
    struct Open {
        SDL_JoystickID id;
        SDL_GameController* controller;
    };
    std::vector<Open> open_;
};

}  // namespace host
