// Stamps against bus points (--until, key scripts), and the words for a file not written.
#pragma once

#include <string>

#include "host/options.h"
#include "pc/host_link.h"

namespace host {

// Whether the run has reached a stamp: machine milliseconds, a count of screen copies or of steps.
bool stamp_reached(const Stamp& stamp, const pc::BusPoint& at);
// A stamp's milliseconds as machine nanoseconds; stamps past the end of time saturate.
int64_t stamp_ns(double ms);
// A stamp's count of copies or steps; counts past the largest saturate.
uint64_t stamp_count(double count);

// "cannot write "<path>": <reason>", saying the path once even when the reason names it too.
std::string write_failure(const std::string& path, const std::string& error);

}  // namespace host
