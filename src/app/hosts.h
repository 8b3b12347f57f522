// The hosts a program can run on, by the name the options choose (Options::host).
#pragma once

#include <memory>
#include <string>

#include "host/host.h"

namespace app {

// A new host of that name, not yet started; nullptr for a name no host has.
std::unique_ptr<host::Host> make_host(const std::string& name);

}  // namespace app
