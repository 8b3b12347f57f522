/*
 * Turns messages into frames and a stream of bytes back into messages. A frame is a kind byte, a
 * two-byte length and a body, with numbers low byte first whatever the machine. Writing picks a
 * `body` by the message's type; reading gathers bytes in the decoder, checks kind and length
 * against a table, then hands the body to the matching `read`. Bytes are fed first and messages
 * then taken until none is left. The first bad frame ends decoding for good, since nothing after
 * it can be trusted to start at a frame.
 */
#include "net/protocol.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace net {

namespace {

constexpr char magic[4] = {'Z', 'R', 'V', 'L'};

// These numbers go over the wire and must follow the order of the variant's types, because the
// encoder writes index + 1. The assertion below stops the build if either order changes alone.
enum Kind : uint8_t { hello_kind = 1, refusal_kind, setup_kind, file_kind, chunk_kind, round_kind, ping_kind, bye_kind, stop_kind };

template <uint8_t kind, typename T>
constexpr bool kind_of = std::is_same_v<std::variant_alternative_t<kind - 1, Message>, T>;
static_assert(kind_of<hello_kind, Hello> && kind_of<refusal_kind, Refusal> && kind_of<setup_kind, Setup> &&
              kind_of<file_kind, FileHead> && kind_of<chunk_kind, Chunk> && kind_of<round_kind, Round> &&
              kind_of<ping_kind, Ping> && kind_of<bye_kind, Bye> && kind_of<stop_kind, Stop>);

// The size of a check as `body` writes it: 28 bytes for round, step, copies and hash. A round's
// fixed part is then 4 + 1 + 28 = 33 bytes, and its keys follow. A field added to a body must be
// added here too.
constexpr std::size_t check_size = 4 + 8 + 8 + 8;
constexpr std::size_t round_fixed = 4 + 1 + check_size;

// ---- writing

struct Writer {
    std::vector<uint8_t>& out;
    void u8(uint8_t v) { out.push_back(v); }
    void u16(uint16_t v) {
        for (int i = 0; i < 2; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    // The length goes in one byte ahead of the characters, and the reader refuses a name over
    // `most_name`.
    void text(const std::string& s) {
        u8(static_cast<uint8_t>(s.size()));
        bytes(s.data(), s.size());
    }
};

void body(Writer& w, const Hello& h) {
    w.bytes(magic, sizeof magic);
    w.u16(h.protocol);
    w.u8(static_cast<uint8_t>(h.role));
    w.text(h.program);
    w.text(h.version);
}
void body(Writer& w, const Refusal& r) { w.u8(r.reason); }
void body(Writer& w, const Setup& s) {
    // The speed travels as its exact bits, not as rounded text, so that both machines hold the
    // same value.
    uint64_t bits;
    std::memcpy(&bits, &s.speed, sizeof bits);
    w.u64(bits);
    w.u8(s.delay);
}
void body(Writer& w, const FileHead& f) {
    w.u8(f.index);
    w.u8(f.present ? 1 : 0);
    w.u32(f.size);
}
void body(Writer& w, const Chunk& c) { w.bytes(c.bytes.data(), c.bytes.size()); }
void body(Writer& w, const Round& r) {
    w.u32(r.round);
    w.u8(r.idle ? 1 : 0);
    w.u32(r.check.round);
    w.u64(r.check.step);
    w.u64(r.check.copies);
    w.u64(r.check.hash);
    // The keys go last with no count of their own: the frame's length tells how many there are.
    w.bytes(r.keys.data(), r.keys.size());
}
void body(Writer&, const Ping&) {}
void body(Writer&, const Bye&) {}
void body(Writer& w, const Stop& s) {
    w.u8(s.what);
    w.u32(s.at.round);
    w.u64(s.at.step);
    w.u64(s.at.copies);
    w.u64(s.at.hash);
}

// ---- reading: every read is checked against what is left of the frame

struct Reader {
    const uint8_t* p;
    std::size_t left;
    bool ok = true;
    // One short read makes every later one fail too, so a `read` can take several fields in a row
    // and leave the test of `ok` to the end.
    bool take(void* to, std::size_t n) {
        if (!ok || left < n) return ok = false;
        std::memcpy(to, p, n);
        p += n;
        left -= n;
        return true;
    }
    uint64_t number(int bytes) {
        uint8_t b[8] = {};
        if (!take(b, static_cast<std::size_t>(bytes))) return 0;
        uint64_t v = 0;
        // The highest byte comes last, so the loop runs backwards: bytes 2C 01 give 1, then 1 *
        // 256 + 44 = 300.
        for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[i];
        return v;
    }
    uint8_t u8() { return static_cast<uint8_t>(number(1)); }
    bool text(std::string& s) {
        const uint8_t n = u8();
        if (!ok || n > most_name || left < n) return ok = false;
        s.assign(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        for (const char c : s)
            if (c < 0x20 || c > 0x7E) return ok = false;
        return true;
    }
};

bool read(Reader& r, Hello& h, std::string& error) {
    char m[4];
    if (!r.take(m, sizeof m) || std::memcmp(m, magic, sizeof m) != 0) return error = "not a greeting of this game", false;
    h.protocol = static_cast<uint16_t>(r.number(2));
    const uint8_t role = r.u8();
    if (!r.ok || (role != static_cast<uint8_t>(Role::listen) && role != static_cast<uint8_t>(Role::join)))
        return error = "a greeting from neither a host nor a joiner", false;
    h.role = static_cast<Role>(role);
    if (!r.text(h.program) || !r.text(h.version)) return error = "a greeting with a bad name", false;
    return true;
}

bool read(Reader& r, Refusal& f, std::string& error) {
    const uint8_t reason = r.u8();
    if (reason != Refusal::busy) return error = "a refusal for no known reason", false;
    f.reason = Refusal::busy;
    return true;
}

bool read(Reader& r, Setup& s, std::string& error) {
    const uint64_t bits = r.number(8);
    std::memcpy(&s.speed, &bits, sizeof bits);
    s.delay = r.u8();
    // Written as a negated range so that a NaN, which fails every comparison, is refused as well.
    if (!(s.speed == 0 || (s.speed > 0 && s.speed <= 1e6))) return error = "a setup with a speed out of range", false;
    if (s.delay > most_delay) return error = "a setup with an input delay out of range", false;
    return true;
}

bool read(Reader& r, FileHead& f, std::string& error) {
    f.index = r.u8();
    const uint8_t present = r.u8();
    f.size = static_cast<uint32_t>(r.number(4));
    // A file that is not present must have size 0, so no chunks can be announced for it.
    if (present > 1 || f.size > most_file_size || (present == 0 && f.size != 0))
        return error = "a file head out of range", false;
    f.present = present == 1;
    return true;
}

bool read(Reader& r, Chunk& c, std::string&) {
    c.bytes.assign(r.p, r.p + r.left);
    r.left = 0;
    return true;
}

bool read(Reader& r, Round& m, std::string& error) {
    m.round = static_cast<uint32_t>(r.number(4));
    const uint8_t idle = r.u8();
    m.check.round = static_cast<uint32_t>(r.number(4));
    m.check.step = r.number(8);
    m.check.copies = r.number(8);
    m.check.hash = r.number(8);
    // Round 0 is refused, so a round's number is at least 1. The number inside the check has no
    // such bound.
    if (idle > 1 || m.round == 0) return error = "a round out of range", false;
    m.idle = idle == 1;
    m.keys.assign(r.p, r.p + r.left);
    r.left = 0;
    return true;
}

bool read(Reader&, Ping&, std::string&) { return true; }
bool read(Reader&, Bye&, std::string&) { return true; }
bool read(Reader& r, Stop& s, std::string& error) {
    const uint8_t what = r.u8();
    s.at.round = static_cast<uint32_t>(r.number(4));
    s.at.step = r.number(8);
    s.at.copies = r.number(8);
    s.at.hash = r.number(8);
    if (what != Stop::screens && what != Stop::places) return error = "a stop for no known reason", false;
    s.what = static_cast<Stop::What>(what);
    return true;
}

// The bounds of a frame's length, by kind.
struct Shape {
    uint8_t kind;
    std::size_t least, most;
};
// A hello is shortest with two empty names, each still one length byte: 4 + 2 + 1 + 1 + 1 = 9.
// Kinds without a variable part have equal bounds.
constexpr Shape shapes[] = {
    {hello_kind, 4 + 2 + 1 + 1 + 1, 4 + 2 + 1 + 2 * (1 + most_name)},
    {refusal_kind, 1, 1},
    {setup_kind, 9, 9},
    {file_kind, 6, 6},
    {chunk_kind, 1, most_chunk},
    {round_kind, round_fixed, round_fixed + most_round_keys},
    {ping_kind, 0, 0},
    {bye_kind, 0, 0},
    {stop_kind, 1 + check_size, 1 + check_size},
};

// The body must be used up exactly: bytes left over are refused like missing ones. `out` is set
// only after that, so a failed message leaves it as it was.
template <typename T>
bool decode_as(const uint8_t* p, std::size_t n, Message& out, std::string& error) {
    T m{};
    Reader r{p, n};
    if (!read(r, m, error)) return false;
    if (!r.ok || r.left != 0) return error = "a message of the wrong length", false;
    out = std::move(m);
    return true;
}

std::string hex(uint8_t b) {
    static const char digits[] = "0123456789abcdef";
    return std::string("0x") + digits[b >> 4] + digits[b & 0xF];
}

}  // namespace

// Appends to `out`, so several messages can be gathered for one write. The length is known only
// once the body is written, so two zero bytes hold its place and are filled in after: a setup
// gives 3, 9, 0 and then its nine bytes.
void encode(const Message& m, std::vector<uint8_t>& out) {
    const std::size_t at = out.size();
    out.push_back(static_cast<uint8_t>(m.index() + 1));  // the kinds are the variant's order, from 1
    out.push_back(0);
    out.push_back(0);
    Writer w{out};
    std::visit([&](const auto& message) { body(w, message); }, m);
    const std::size_t length = out.size() - at - frame_header;
    out[at + 1] = static_cast<uint8_t>(length);
    out[at + 2] = static_cast<uint8_t>(length >> 8);
}

void Decoder::feed(const uint8_t* bytes, std::size_t count) {
    // After a bad frame new bytes are dropped, so the buffer stops growing.
    if (!bad_.empty() || count == 0) return;
    // What was used goes before new bytes come, so the buffer holds at most a frame and a read.
    if (start_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + count);
}

Decoder::Result Decoder::next(Message& out, std::string& error) {
    if (!bad_.empty()) {
        error = bad_;
        return Result::bad;
    }
    if (buffered() < frame_header) return Result::none;
    // This points into the buffer, which must not change until the body is decoded.
    const uint8_t* frame = buffer_.data() + start_;
    const uint8_t kind = frame[0];
    const std::size_t length = frame[1] | static_cast<std::size_t>(frame[2]) << 8;
    const Shape* shape = nullptr;
    for (const Shape& s : shapes)
        if (s.kind == kind) shape = &s;
    // The length is judged as soon as the header is in, so a frame with an impossible length fails
    // at once instead of waiting for a body.
    if (!shape) bad_ = "a message of an unknown kind (" + hex(kind) + ")";
    else if (length < shape->least || length > shape->most) bad_ = "a message of the wrong length for its kind";
    if (!bad_.empty()) {
        error = bad_;
        return Result::bad;
    }
    if (buffered() < frame_header + length) return Result::none;
    const uint8_t* p = frame + frame_header;
    bool ok = false;
    std::string why;
    switch (kind) {
    case hello_kind: ok = decode_as<Hello>(p, length, out, why); break;
    case refusal_kind: ok = decode_as<Refusal>(p, length, out, why); break;
    case setup_kind: ok = decode_as<Setup>(p, length, out, why); break;
    case file_kind: ok = decode_as<FileHead>(p, length, out, why); break;
    case chunk_kind: ok = decode_as<Chunk>(p, length, out, why); break;
    case round_kind: ok = decode_as<Round>(p, length, out, why); break;
    case ping_kind: ok = decode_as<Ping>(p, length, out, why); break;
    case bye_kind: ok = decode_as<Bye>(p, length, out, why); break;
    case stop_kind: ok = decode_as<Stop>(p, length, out, why); break;
    }
    if (!ok) {
        // A non-empty `bad_` is what marks the stream as broken, so every failing `read` has to
        // give a reason.
        bad_ = why;
        error = bad_;
        return Result::bad;
    }
    // The frame is just stepped over; its bytes leave the buffer at the next feed, so taking many
    // messages from one read moves nothing.
    start_ += frame_header + length;
    return Result::message;
}

}  // namespace net
