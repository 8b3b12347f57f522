// The relay's WebSocket in the browser: the page's own (emscripten/websocket.h). Its events come
// only while the module sleeps (Asyncify), so a wait sleeps in short slices and looks at the
// inbox the callbacks fill. What a message may be is looked at before it reaches the module, in
// browser_websocket_guard.js.
#include <emscripten.h>
#include <emscripten/websocket.h>

#include <algorithm>
#include <cstring>

#include "net/relay_pipe.h"

extern "C" {
// browser_websocket_guard.js
void zrv_relay_guard(int socket, int most_message);
int zrv_relay_refused(int socket);
int zrv_relay_reason_bytes(int socket);
void zrv_relay_probe(int socket, const char* url, int timeout_ms);
int zrv_relay_answers(int socket);
}

namespace net {

namespace {

constexpr int sleep_slice_ms = 2;
// The relay pings a quiet client every 2 s, which a page cannot see: while it waits for a word,
// it asks the relay's address as often whether the relay is there.
constexpr auto probe_every = std::chrono::seconds(2);
constexpr int probe_timeout_ms = 4000;

class BrowserPipe final : public RelayPipe {
public:
    explicit BrowserPipe(const RoomLink& link) : RelayPipe(host_and_port(link)), link_(link) {}
    ~BrowserPipe() override {
        close(std::chrono::milliseconds(0));
        if (socket_ > 0) emscripten_websocket_delete(socket_);
    }

    bool open(Clock::time_point deadline, std::string& error) {
        const std::string url = std::string(link_.secure ? "wss://" : "ws://") + host_and_port(link_) + relay_target(link_);
        EmscriptenWebSocketCreateAttributes attributes;
        emscripten_websocket_init_create_attributes(&attributes);
        attributes.url = url.c_str();
        attributes.protocols = nullptr;
        attributes.createOnMainThread = EM_TRUE;
        socket_ = emscripten_websocket_new(&attributes);
        if (socket_ <= 0) return error = "this browser cannot open the relay's WebSocket", false;
        // Before the callbacks: the guard stands between the browser and them.
        zrv_relay_guard(socket_, static_cast<int>(most_relay_message + 1024));
        emscripten_websocket_set_onopen_callback(socket_, this, on_open);
        emscripten_websocket_set_onmessage_callback(socket_, this, on_message);
        emscripten_websocket_set_onclose_callback(socket_, this, on_close);
        emscripten_websocket_set_onerror_callback(socket_, this, on_error);
        while (!opened_ && !over() && Clock::now() < deadline) emscripten_sleep(sleep_slice_ms);
        if (!opened_) {
            const std::string why = over() ? end_line() : "it does not answer";
            close(std::chrono::milliseconds(0));
            return error = "cannot reach the relay at " + host_and_port(link_) + ": " + why, false;
        }
        return true;
    }

    void close(std::chrono::milliseconds linger) override {
        if (socket_ <= 0 || closing_) return;
        closing_ = true;
        if (!over()) emscripten_websocket_close(socket_, 1000, "");
        // What is queued leaves on its own once the page has handed it to the browser; waiting for
        // the relay's answer only lets the close be a clean one.
        const auto end = Clock::now() + linger;
        while (!over() && Clock::now() < end) emscripten_sleep(sleep_slice_ms);
    }

protected:
    void pump(int timeout_ms) override {
        if (timeout_ms <= 0 || over()) return;
        const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        const uint64_t had = arrivals_;
        while (arrivals_ == had && !refused() && !over() && Clock::now() < end) emscripten_sleep(sleep_slice_ms);
        if (const int answers = zrv_relay_answers(socket_); answers != answers_) answers_ = answers, heard();
    }

    void awaiting_word() override {
        if (Clock::now() - probed_at_ < probe_every) return;
        probed_at_ = Clock::now();
        RoomLink asked = link_;
        if (asked.room.empty()) asked.room = room();
        // Not a WebSocket: the relay answers it as a page's request, which is enough.
        const std::string url = std::string(link_.secure ? "https://" : "http://") + host_and_port(link_) + relay_target(asked);
        zrv_relay_probe(socket_, url.c_str(), probe_timeout_ms);
    }

    bool send_binary(const uint8_t* data, std::size_t size, Clock::time_point, std::string& error) override {
        if (closing_ || emscripten_websocket_send_binary(socket_, const_cast<uint8_t*>(data), static_cast<uint32_t>(size)) !=
                            EMSCRIPTEN_RESULT_SUCCESS)
            return error = over() ? end_line() : "the connection to the relay was lost", false;
        return true;
    }

private:
    RoomLink link_;
    EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
    bool opened_ = false, closing_ = false;
    uint64_t arrivals_ = 0;
    int answers_ = 0;
    Clock::time_point probed_at_ = Clock::now();

    // A message larger than any the relay sends ended the connection before it reached the module.
    bool refused() {
        const int size = socket_ > 0 ? zrv_relay_refused(socket_) : 0;
        if (size > 0)
            ended_with("the relay sent a message of " + std::to_string(size) + " bytes, more than a relay ever sends");
        return size > 0;
    }

    static EM_BOOL on_open(int, const EmscriptenWebSocketOpenEvent*, void* self) {
        static_cast<BrowserPipe*>(self)->opened_ = true;
        return EM_TRUE;
    }
    static EM_BOOL on_message(int, const EmscriptenWebSocketMessageEvent* e, void* self) {
        auto& pipe = *static_cast<BrowserPipe*>(self);
        std::size_t size = e->numBytes;
        // A text message comes with a terminating NUL of the runtime's.
        if (e->isText && size > 0 && e->data[size - 1] == 0) --size;
        pipe.arrived(e->isText, e->data, size);
        ++pipe.arrivals_;
        return EM_TRUE;
    }
    static EM_BOOL on_close(int, const EmscriptenWebSocketCloseEvent* e, void* self) {
        auto& pipe = *static_cast<BrowserPipe*>(self);
        if (!pipe.refused()) {
            // All of the reason, a NUL in it too; 1006: the browser's word for a connection that
            // ended without a close frame.
            const auto size = std::min<std::size_t>(static_cast<std::size_t>(zrv_relay_reason_bytes(pipe.socket_)),
                                                    sizeof e->reason - 1);
            pipe.ended(e->code == 1006 ? lost : e->code, std::string(e->reason, size));
        }
        ++pipe.arrivals_;
        return EM_TRUE;
    }
    static EM_BOOL on_error(int, const EmscriptenWebSocketErrorEvent*, void*) {
        // A close event follows with what there is to know.
        return EM_TRUE;
    }
};

}  // namespace

bool open_relay(const RoomLink& link, Pipe::Clock::time_point deadline, std::unique_ptr<RelayPipe>& out,
                std::string& error) {
    auto pipe = std::make_unique<BrowserPipe>(link);
    if (!pipe->open(deadline, error)) return false;
    out = std::move(pipe);
    return true;
}

}  // namespace net
