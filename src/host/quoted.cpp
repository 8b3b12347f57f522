/*
 * Makes outside text fit for a message by walking it one character at a time, copying what is
 * printable and escaping the rest. The walk reports how many bytes it took, and both public
 * functions compare that with the whole size to decide whether to add the dots and the byte count.
 */
#include "host/quoted.h"

namespace host {

namespace {

// The length of the UTF-8 character that starts at `at`, or 0 where the bytes are no whole
// character of their own (or one that a terminal may take as a control: U+0080 to U+009F).
std::size_t utf8_length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    std::size_t length = 0;
    char32_t code = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms, and 0x80 to 0xBF
    // are continuation bytes, so neither starts a character.
    if (first >= 0xC2 && first <= 0xDF) length = 2, code = first & 0x1F;
    else if (first >= 0xE0 && first <= 0xEF) length = 3, code = first & 0x0F;
    else if (first >= 0xF0 && first <= 0xF4) length = 4, code = first & 0x07;
    else return 0;
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // E0 80 AF would decode to 0x2F, which fits in one byte, so it is refused as overlong.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF || code < 0xA0) return 0;
    return length;
}

// The text's first most_quoted characters, escaped.
std::string escaped_start(std::string_view text, std::size_t& taken) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    std::size_t at = 0;
    // The limit counts characters of the input, not output: an escape such as \x1b counts as one,
    // though it prints four.
    for (std::size_t characters = 0; at < text.size() && characters < most_quoted; ++characters) {
        const char c = text[at];
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\t' || c == '\n' || c == '\r') {
            out += '\\';
            out += c == '\t' ? 't' : c == '\n' ? 'n' : 'r';
        } else if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else if (const std::size_t length = utf8_length(text, at); length > 0) {
            out.append(text.substr(at, length));
            at += length;
            // The whole character has been stepped over already, so the single step at the loop's
            // end must be skipped.
            continue;
        } else {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 0xF];
        }
        ++at;
    }
    taken = at;
    return out;
}

std::string length_of(std::string_view text) { return " (" + std::to_string(text.size()) + " bytes)"; }

}  // namespace

std::string quote(std::string_view text) {
    std::size_t taken = 0;
    const std::string start = "\"" + escaped_start(text, taken) + "\"";
    return taken < text.size() ? start + "..." + length_of(text) : start;
}

std::string escaped(std::string_view text) {
    std::size_t taken = 0;
    const std::string start = escaped_start(text, taken);
    return taken < text.size() ? start + "..." + length_of(text) : start;
}

}  // namespace host
