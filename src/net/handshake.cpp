/*
 * Builds and compares the two greetings, then carries the setup and the shared files from one
 * machine to the other. welcome sends Setup, then a FileHead and its chunks for each file in turn;
 * Welcome::take is its counterpart, rebuilding the files and refusing a message that breaks this
 * order.
 */
#include "net/handshake.h"

#include <algorithm>

namespace net {

#ifndef ZRV_VERSION
#define ZRV_VERSION "0"
#endif

Hello hello_of(Role role, const std::string& program) {
    return Hello{protocol_version, role, program.substr(0, most_name), std::string(ZRV_VERSION).substr(0, most_name)};
}

bool agree(const Hello& mine, const Hello& theirs, std::string& error) {
    if (theirs.protocol != mine.protocol)
        error = "the other machine speaks version " + std::to_string(theirs.protocol) + " of the lockstep, this one " +
                std::to_string(mine.protocol);
    else if (theirs.program != mine.program || theirs.version != mine.version)
        error = "the other machine runs " + theirs.program + " " + theirs.version + ", this one " + mine.program + " " +
                mine.version;
    else if (theirs.role == mine.role)
        error = mine.role == Role::listen ? "the other machine waits for a machine to join it too"
                                        : "the other machine joins as this one does";
    // error doubles as the result, so it has to be empty on entry.
    return error.empty();
}

bool welcome(const Setup& setup, const std::vector<SharedFile>& files, const std::function<bool(const Message&)>& send) {
    if (!send(setup)) return false;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const SharedFile& f = files[i];
        if (!send(FileHead{static_cast<uint8_t>(i), f.present, static_cast<uint32_t>(f.bytes.size())})) return false;
        // A file of most_chunk + 1 bytes goes as two chunks, the last of one byte; an empty file
        // sends its head alone.
        for (std::size_t at = 0; at < f.bytes.size(); at += most_chunk) {
            const auto from = f.bytes.begin() + static_cast<std::ptrdiff_t>(at);
            if (!send(Chunk{{from, from + static_cast<std::ptrdiff_t>(std::min(most_chunk, f.bytes.size() - at))}})) return false;
        }
    }
    return true;
}

Welcome::State Welcome::take(const Message& m, std::string& error) {
    // While the last file is short of size_, its chunks are due; an empty one is whole at its
    // head, so the next head may follow.
    const bool in_file = !files_.empty() && files_.back().bytes.size() < size_;
    if (const auto* s = std::get_if<Setup>(&m); s && !have_setup_) {
        setup_ = *s;
        have_setup_ = true;
    } else if (const auto* f = std::get_if<FileHead>(&m);
               f && have_setup_ && !in_file && f->index == files_.size() && files_.size() < names_.size()) {
        files_.push_back(SharedFile{names_[f->index], f->present, {}});
        size_ = f->size;
    } else if (const auto* c = std::get_if<Chunk>(&m); c && in_file && c->bytes.size() <= size_ - files_.back().bytes.size()) {
        // in_file means size_ is above what has come, so the subtraction in the check cannot wrap.
        files_.back().bytes.insert(files_.back().bytes.end(), c->bytes.begin(), c->bytes.end());
    } else if (!std::holds_alternative<Ping>(m)) {
        error = "the other machine sent its setup out of order";
        return State::failed;
    }
    // A ping changes nothing and gets the state as it stands; with no names, Setup alone completes
    // the welcome.
    return complete() ? State::done : State::more;
}

}  // namespace net
