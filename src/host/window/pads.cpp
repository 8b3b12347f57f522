/*
 * Turns SDL's game controller events into calls on PadKeys. handle opens a controller when it is
 * added and keeps it in open_ until it is removed or the destructor closes it. SDL's instance id
 * ties it together: it is the key in open_ and the name under which PadKeys hears of connections,
 * buttons and the stick.
 */
#include "host/window/pads.h"

#include <algorithm>
#include <optional>

namespace host {

namespace {

// Buttons without a counterpart, such as the guide button or a stick's click, give nullopt; handle
// still takes their events but passes nothing on.
std::optional<PadButton> pad_button(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::south;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::east;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::west;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::north;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::back;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::left_shoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::right_shoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::dpad_up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::dpad_down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::dpad_left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::dpad_right;
    default: return std::nullopt;
    }
}

}  // namespace

WindowPads::WindowPads(PadKeys& keys) : keys_(keys) {
    // The buttons by their place, as the layout names them, not by what a maker printed on them.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    // SDL counts the starts of a subsystem, so the destructor may quit it only if this start
    // succeeded.
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

WindowPads::~WindowPads() {
    // Controllers are closed while their subsystem still runs.
    for (const Open& o : open_) SDL_GameControllerClose(o.controller);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool WindowPads::handle(const SDL_Event& e, PadKeys::Clock::time_point now) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        // For an added device `which` is a device index; the other events carry the instance id,
        // so it is translated first.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(e.cdevice.which);
        // A second opening would raise SDL's reference count, and the single close on removal
        // would not match it.
        if (std::any_of(open_.begin(), open_.end(), [&](const Open& o) { return o.id == id; })) return true;
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
            open_.push_back({id, c});
            keys_.connected(id);
        }
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        // Called even for a controller that could not be opened.
        keys_.disconnected(e.cdevice.which);
        const auto o = std::find_if(open_.begin(), open_.end(), [&](const Open& x) { return x.id == e.cdevice.which; });
        if (o != open_.end()) {
            SDL_GameControllerClose(o->controller);
            open_.erase(o);
        }
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (const auto b = pad_button(e.cbutton.button))
            keys_.button(e.cbutton.which, *b, e.type == SDL_CONTROLLERBUTTONDOWN, now);
        return true;
    case SDL_CONTROLLERAXISMOTION:
        // The axis runs from -32768 to 32767, so full left would give just under -1.0 without the
        // max. Other axes are taken and dropped.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) keys_.stick(e.caxis.which, std::max(-1.0, e.caxis.value / 32767.0));
        return true;
    default: return false;
    }
}

}  // namespace host
