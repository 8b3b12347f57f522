// The machine's one drive, in place of the process's current directory: where a DOS file name
// is found for reading, and where it is written.
#pragma once

#include <string>
#include <vector>

#include "pc/host_link.h"

namespace pc {

// Names are plain file names: a name with '/' or '\' in it, ".", ".." or "" has no path.

// Where `name` is read: in the first folder that holds a file of that name, the writable folder
// first, then the read-only ones in turn; in the writable folder when none does, so the failure
// is the writable folder's. Empty for a name that is not plain.
std::string path_for_reading(const Drive& drive, const char* name);
// Where `name` is opened for writing, created, renamed or deleted: in the writable folder only.
// Empty for a name that is not plain.
std::string path_for_writing(const Drive& drive, const char* name);
// Every name one of the drive's folders holds that `pattern` matches ('?' any one character,
// '*' any run of them), once each, in name order.
std::vector<std::string> names_matching(const Drive& drive, const char* pattern);
// The writable folder as a path of the host (an empty one is the current directory).
std::string writable_folder(const Drive& drive);
// The same as an absolute path without links; empty when the folder is gone.
std::string writable_folder_absolute(const Drive& drive);

}  // namespace pc
