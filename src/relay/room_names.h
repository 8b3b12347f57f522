// Room names: random and unguessable, safe in a URL's query as they are.
#pragma once

#include <string>
#include <string_view>

namespace relay {

// Twelve letters of a 32-letter alphabet (60 bits from the kernel's CSPRNG), after the shard's
// label and a dash when the relay has one. Letters that read alike (l/1, o/0) are left out, so a
// name read aloud or copied by hand still works.
inline constexpr std::string_view name_alphabet = "abcdefghijkmnpqrstuvwxyz23456789";
inline constexpr int name_letters = 12;

std::string random_room_name(std::string_view shard);

// Shard labels: 1..16 of [a-z0-9].
bool valid_shard(std::string_view shard);

// What a name from a client may look like: [a-z0-9-], at most 64 characters. Anything else can
// name no room of any relay.
bool plausible_room_name(std::string_view name);

}  // namespace relay
