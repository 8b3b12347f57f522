// Text that came from outside (a key script, the command line, the environment, the other
// machine) as a message quotes it. Such text may hold anything: bytes that a terminal takes as
// commands (a new title, a cleared screen), or a line of megabytes. Quoted, it is one short line
// of plain characters whatever it held.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// The characters of the text a quote shows; the rest is said as a count.
constexpr std::size_t most_quoted = 60;

// `"text"`: printable ASCII and whole UTF-8 characters as they are; `"` and `\` as `\"` and
// `\\`; tab, line feed and carriage return as `\t`, `\n`, `\r`; any other byte (controls, a
// broken UTF-8 sequence, the C1 controls) as `\xNN`. A text longer than `most_quoted`
// characters shows its start: `"start"... (N bytes)`.
std::string quote(std::string_view text);
// The same without the quotes, for a name that stands in a sentence as it is (a program's name
// that the other machine sends): `start... (N bytes)` when cut.
std::string escaped(std::string_view text);

}  // namespace host
