// The files both machines run on: the listening machine's, as its machine finds them, sent to the
// joining one in the handshake; which files they are, the program's descriptor says. The joining
// machine keeps them in a private folder of its own for the run, so its own files are neither
// read nor written, and the folder goes when the run ends.
#pragma once

#include <string>
#include <vector>

#include "pc/host_link.h"

namespace net {

struct SharedFile {
    std::string name;
    bool present = false;
    std::vector<uint8_t> bytes;
};

// Each of the files `names`, in that order, as the machine would read it from `drive`: from the writable folder, else from the
// first read-only one that has it. A file that cannot be read is missing, as it is to the
// machine; one larger than the protocol carries is an error.
bool read_shared_files(const pc::Drive& drive, const std::vector<std::string>& names, std::vector<SharedFile>& files,
                       std::string& error);

// A folder only this user can enter, made in the system's folder for temporary files, holding
// the files that are present (at most most_kept_files). It is removed with everything in it when this goes, and also when
// the process is ended by SIGINT, SIGTERM or SIGHUP.
class PrivateFolder {
public:
    static constexpr std::size_t most_kept_files = 8;
    PrivateFolder() = default;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();
    bool make(const std::vector<SharedFile>& files, std::string& error);
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace net
