// Before the first round: both machines say who they are, and the listening machine tells the
// joining one how it runs and sends it the files both run on. The listening machine speaks
// first, so that a machine it turns away has said nothing it leaves unread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "net/shared_files.h"

namespace net {

// This build's greeting.
Hello hello_of(Role role, const std::string& program);

// Whether the other machine runs the same program in the same version, speaks the same protocol
// and plays the other part; false with the line to say.
bool agree(const Hello& mine, const Hello& theirs, std::string& error);

// What the listening machine sends after the greetings, handed to `send` one message at a time; false as soon
// as `send` is.
bool welcome(const Setup& setup, const std::vector<SharedFile>& files, const std::function<bool(const Message&)>& send);

// What the joining machine takes from it, one message at a time.
class Welcome {
public:
    enum class State { more, done, failed };
    // `names`: the files the program's machines share, in the order they come.
    explicit Welcome(std::vector<std::string> names) : names_(std::move(names)) {}
    State take(const Message& m, std::string& error);
    const Setup& setup() const { return setup_; }
    const std::vector<SharedFile>& files() const { return files_; }

private:
    std::vector<std::string> names_;
    bool have_setup_ = false;
    Setup setup_;
    std::vector<SharedFile> files_;
    uint32_t size_ = 0;  // of the file whose chunks come
    bool complete() const {
        return have_setup_ && files_.size() == names_.size() && (files_.empty() || files_.back().bytes.size() == size_);
    }
};

}  // namespace net
