#include "net/relay_pipe.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/quoted.h"

namespace net {

namespace {

constexpr int slice_ms = 5;

int millis_left(Pipe::Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Pipe::Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

}  // namespace

void RelayPipe::arrived(bool text, const uint8_t* data, std::size_t size) {
    if (ended_) return;
    heard();
    // How many watch may come at any time, and is news for the page, not a word awaited.
    static constexpr std::string_view watching = "watching ";
    if (text && size > watching.size() && size <= watching.size() + 6 &&
        std::memcmp(data, watching.data(), watching.size()) == 0) {
        unsigned n = 0;
        bool number = true;
        for (std::size_t i = watching.size(); i < size; ++i) {
            if (data[i] < '0' || data[i] > '9') number = false;
            else n = n * 10 + (data[i] - '0');
        }
        if (number) {
            if (on_watching) on_watching(n);
            return;
        }
    }
    // What this machine holds of the other's unread at most: a round is a few bytes, the files a
    // few hundred KiB; a peer that sends faster than a machine plays is a fault, not a backlog.
    if (inbox_bytes_ + size > most_unread_) return ended(overfull, "");
    inbox_bytes_ += size;
    inbox_.push_back({text, std::vector<uint8_t>(data, data + size)});
}

void RelayPipe::ended(unsigned code, const std::string& reason) {
    if (ended_) return;
    ended_ = true;
    if (code >= 4000 && code <= 4099) {
        reason_ = host::escaped(reason);
        end_line_ = "the relay ended the room: " + reason_;
    } else if (code == overfull) {
        end_line_ = "the other machine sends more than this one can take";
    } else if (code == lost) {
        end_line_ = "the connection to the relay was lost";
    } else if (code == silent) {
        end_line_ = "the relay stopped answering";
    } else {
        end_line_ = "the relay closed the connection";
    }
}

void RelayPipe::ended_with(const std::string& line) {
    if (ended_) return;
    ended_ = true;
    end_line_ = line;
}

Pipe::Read RelayPipe::read(uint8_t* buffer, std::size_t size, std::size_t& got, int timeout_ms, std::string& error) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Once paired, the relay has nothing more to say but its ending.
        while (!inbox_.empty() && inbox_.front().text) inbox_bytes_ -= inbox_.front().bytes.size(), inbox_.pop_front();
        if (!inbox_.empty()) {
            Incoming& front = inbox_.front();
            got = std::min(size, front.bytes.size() - front.taken);
            std::memcpy(buffer, front.bytes.data() + front.taken, got);
            front.taken += got;
            if (front.taken == front.bytes.size()) inbox_bytes_ -= front.bytes.size(), inbox_.pop_front();
            return Read::bytes;
        }
        if (ended_) return failed(error);
        const int left = millis_left(end);
        pump(std::min(left, slice_ms));
        if (inbox_.empty() && !ended_ && left == 0) return Read::nothing;
    }
}

Pipe::Read RelayPipe::text(std::string& out, int timeout_ms, std::string& error) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        for (auto i = inbox_.begin(); i != inbox_.end(); ++i)
            if (i->text) {
                out.assign(i->bytes.begin(), i->bytes.end());
                if (out.rfind("room ", 0) == 0) room_ = out.substr(5);
                inbox_bytes_ -= i->bytes.size();
                inbox_.erase(i);
                return Read::bytes;
            }
        if (ended_) return failed(error);
        if (Clock::now() - heard_at_ >= most_relay_silence) {
            ended(silent, "");
            continue;
        }
        awaiting_word();
        const int left = millis_left(end);
        if (left == 0) {
            pump(0);
            if (!ended_ && std::none_of(inbox_.begin(), inbox_.end(), [](const Incoming& m) { return m.text; }))
                return Read::nothing;
            continue;
        }
        pump(std::min(left, slice_ms));
    }
}

bool RelayPipe::write(const uint8_t* data, std::size_t size, Clock::time_point deadline, std::string& error) {
    // While what the other machine sent before it went is still unread, its end is not news
    // yet: over TCP too, a write to a machine that has gone seems to succeed for a while. What
    // this one writes then reaches nobody, and reading tells the end in its turn.
    const auto unread_left = [&] { return ended_ && !inbox_.empty(); };
    if (ended_) return unread_left() || (error = end_line_, false);
    for (std::size_t at = 0; at < size;) {
        const std::size_t n = std::min(most_relay_message, size - at);
        if (!send_binary(data + at, n, deadline, error)) return unread_left();
        at += n;
    }
    return true;
}

}  // namespace net
