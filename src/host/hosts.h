// The hosts a program can run on, by the name the options choose (Options::host).
#pragma once

#include <memory>
#include <string>

#include "host/host.h"

namespace host {

// A new host of that name, not yet started; nullptr for a name no host has.
std::unique_ptr<Host> make_host(const std::string& name);

}  // namespace host
