#include "game/notes.h"

#include <string>

#include "datafiles/datafiles.h"
#include "game/game.h"
#include "kb/bindings.h"

namespace zorvane {

namespace {

constexpr const char* program = "zorvane";
constexpr int bindings_bytes = kb::slots;
constexpr int title_bytes = 64000;

const char* const actions[] = {"turbo", "turn left", "turn right", "charge", "fire"};

// "player 1's fire and player 2's turbo, turn left, turn right, charge and fire": the actions of
// the slots marked, in the file's order.
std::string actions_of(const bool (&marked)[bindings_bytes]) {
    std::string said;
    for (int player = 0; player < 2; ++player) {
        int count = 0, told = 0;
        for (int a = 0; a < 5; ++a) count += marked[player * 5 + a];
        if (count == 0) continue;
        if (!said.empty()) said += " and ";
        said += "player " + std::to_string(player + 1) + "'s ";
        for (int a = 0; a < 5; ++a) {
            if (!marked[player * 5 + a]) continue;
            if (told > 0) said += told == count - 1 ? " and " : ", ";
            said += actions[a];
            ++told;
        }
    }
    return said;
}

// The actions of slots `first` to 9, the ones a short file leaves without a key.
std::string actions_from(int first) {
    bool marked[bindings_bytes] = {};
    for (int slot = first; slot < bindings_bytes; ++slot) marked[slot] = true;
    return actions_of(marked);
}

// The port gives a key's code in its low seven bits, and 0 is no key's: a binding of 0, or of
// 0x80 and above, is never matched, and its action never happens.
bool no_key_code(unsigned char code) { return code == 0 || code >= 0x80; }

// After the size: the bindings a file of the right kind holds that no key can ever match.
void note_impossible_codes(const datafiles::Look& look) {
    bool marked[bindings_bytes] = {};
    int count = 0;
    for (int slot = 0; slot < bindings_bytes && slot < look.size; ++slot) count += marked[slot] = no_key_code(keys[slot]);
    if (count == 0) return;
    datafiles::tell(program, std::string(kb::bindings_file) + " gives " + actions_of(marked) +
                                 (count == 1 ? " a code" : " codes") + " that no key has (0, or 0x80 and above): " +
                                 (count == 1 ? "it never happens" : "they never happen"));
}

}  // namespace

void note_bindings() {
    const datafiles::Look look = datafiles::look_at(kb::bindings_file);
    if (look.found != datafiles::Found::file || look.size == 0) {
        datafiles::tell(program, datafiles::trouble(kb::bindings_file, look, bindings_bytes) +
                                     ": no key will steer a ship until zrvsetup has written it");
        return;
    }
    const std::string trouble = datafiles::trouble(kb::bindings_file, look, bindings_bytes);
    if (!trouble.empty() && look.size < bindings_bytes)
        datafiles::tell(program, trouble + ": " + actions_from(look.size) +
                                     (look.size == bindings_bytes - 1 ? " has no key" : " have no key"));
    else if (!trouble.empty())
        datafiles::tell(program, trouble + ": only the first 10 count");
    note_impossible_codes(look);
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
    const bool there = look.found == datafiles::Found::folder || look.found == datafiles::Found::other;
    datafiles::tell(program, there ? datafiles::trouble("title.raw", look, title_bytes)
                                 : "title.raw is missing in " + datafiles::current_folder());
}

}  // namespace zorvane
