// How a notice of the lockstep's own (the wait, a failure) is laid out in text mode.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace net {

// The rows `lines` take on a screen `columns` wide: each line two columns in, broken at spaces so
// that no word is cut, its further rows two columns in too. A word longer than a row (a link)
// keeps every character: it begins a row of its own and goes on into the rows below, never
// from a row that ends in a hyphen of its own. An empty line is an empty row.
std::vector<std::string> notice_rows(const std::vector<std::string>& lines, std::size_t columns);

}  // namespace net
