// --screen-out and --text-out: what a run leaves in files at its end.
#pragma once

#include <string>

#include "host/options.h"
#include "pc/host_link.h"

namespace host {

// The screen as PNG, the text screen as text. Returns the failures, one line each ("" when all
// went well).
std::string write_end_files(const Options& options, const pc::ScreenView& screen);

}  // namespace host
