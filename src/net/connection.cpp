/*
 * Carries whole messages over a byte pipe that the connection owns. Sending encodes a message into
 * a buffer and writes it out; receiving feeds the pipe's bytes to the decoder until it yields a
 * message. A null pipe is the closed state, in which both directions fail with the same line.
 */
#include "net/connection.h"

namespace net {

namespace {

using std::chrono::milliseconds;

const char* const closed_line = "the other machine closed the connection";

}  // namespace

Connection::Connection(std::unique_ptr<Pipe> pipe) : pipe_(std::move(pipe)) {}

// The members take their defaults first, so the assignment finds no pipe of its own to close.
Connection::Connection(Connection&& other) noexcept { *this = std::move(other); }

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        pipe_ = std::move(other.pipe_);
        // The decoder moves with the pipe, since it may hold part of a frame. The send buffer
        // stays behind: each send clears it first.
        decoder_ = std::move(other.decoder_);
        last_heard_ = other.last_heard_;
        last_sent_ = other.last_sent_;
    }
    return *this;
}

Connection::~Connection() { close(); }

void Connection::close() {
    if (pipe_) pipe_->close(milliseconds(0));
    pipe_.reset();
}

void Connection::close_gently(milliseconds linger) {
    if (pipe_) pipe_->close(linger);
    pipe_.reset();
}

std::string Connection::peer_name() const { return pipe_ ? pipe_->peer_name() : "?"; }

bool Connection::send(const Message& m, std::string& error, milliseconds patience) {
    if (!pipe_) return error = closed_line, false;
    out_.clear();
    encode(m, out_);
    if (!pipe_->write(out_.data(), out_.size(), Clock::now() + patience, error)) return false;
    last_sent_ = Clock::now();
    return true;
}

Connection::Got Connection::receive(Message& out, int timeout_ms, std::string& error) {
    if (!pipe_) return error = closed_line, Got::failed;
    // The decoder is asked before the pipe, because one read can bring several messages and the
    // later ones must not wait for new bytes.
    for (;;) {
        std::string bad;
        switch (decoder_.next(out, bad)) {
        case Decoder::Result::message: return Got::message;
        case Decoder::Result::bad: return error = "the other machine sent something this one cannot read: " + bad, Got::failed;
        case Decoder::Result::none: break;
        }
        uint8_t buffer[4096];
        std::size_t n = 0;
        switch (pipe_->read(buffer, sizeof buffer, n, timeout_ms, error)) {
        case Pipe::Read::failed: return Got::failed;
        case Pipe::Read::nothing: return Got::nothing;
        case Pipe::Read::bytes: break;
        }
        last_heard_ = Clock::now();
        decoder_.feed(buffer, n);
        timeout_ms = 0;  // what is read is looked at before waiting again
    }
}

}  // namespace net
