#include "game/notes.h"

#include <string>

#include "datafiles/datafiles.h"
#include "kb/bindings.h"

namespace zorvane {

namespace {

constexpr const char* program = "zorvane";
constexpr int bindings_bytes = kb::slots;
constexpr int title_bytes = 64000;

const char* const actions[] = {"turbo", "turn left", "turn right", "charge", "fire"};

// "player 1's fire and player 2's turbo, turn left, turn right, charge and fire": the actions of
// slots `first` to 9, the ones a short file leaves without a key.
std::string actions_from(int first) {
    std::string said;
    for (int player = 0; player < 2; ++player) {
        const int from = first > player * 5 ? first - player * 5 : 0;
        if (from >= 5) continue;
        if (!said.empty()) said += " and ";
        said += "player " + std::to_string(player + 1) + "'s ";
        for (int a = from; a < 5; ++a) {
            if (a > from) said += a == 4 ? " and " : ", ";
            said += actions[a];
        }
    }
    return said;
}

}  // namespace

void note_bindings() {
    const datafiles::Look look = datafiles::look_at(kb::bindings_file);
    const std::string trouble = datafiles::trouble(kb::bindings_file, look, bindings_bytes);
    if (trouble.empty()) return;
    if (look.found != datafiles::Found::file || look.size == 0)
        datafiles::tell(program, trouble + ": no key will steer a ship until zrvsetup has written it");
    else if (look.size < bindings_bytes)
        datafiles::tell(program, trouble + ": " + actions_from(look.size) +
                                     (look.size == bindings_bytes - 1 ? " has no key" : " have no key"));
    else
        datafiles::tell(program, trouble + ": only the first 10 count");
}

void note_title_size(bool& told) {
    if (told) return;
    const datafiles::Look look = datafiles::look_at("title.raw");
    const std::string trouble = datafiles::trouble("title.raw", look, title_bytes);
    if (trouble.empty() || look.found != datafiles::Found::file) return;
    told = true;
    datafiles::tell(program, trouble + (look.size < title_bytes ? ": the rest of the picture is black"
                                                                : ": only the first 64000 are shown"));
}

void note_title_failed() {
    const datafiles::Look look = datafiles::look_at("title.raw");
    datafiles::tell(program, look.found == datafiles::Found::folder
                                 ? datafiles::trouble("title.raw", look, title_bytes)
                                 : "title.raw is missing in " + datafiles::current_folder());
}

}  // namespace zorvane
