// The hosts a program can run on, by the name the options choose (Options::host).
#pragma once

#include <memory>
#include <string>

#include "app/option_table.h"
#include "host/host.h"

namespace app {

// A new host of that name with its own section of the options, not yet started; nullptr for a
// name no host has.
std::unique_ptr<host::Host> make_host(const std::string& name, const AllOptions& options);

}  // namespace app
