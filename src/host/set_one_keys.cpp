#include "host/set_one_keys.h"

#include <algorithm>
#include <array>

namespace host {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

const NamedKey* key_of_name(std::string_view name) {
    for (const NamedKey& k : set_one_keys)
        if (same_name(name, k.name)) return &k;
    for (const KeyAlias& a : key_aliases)
        if (same_name(name, a.alias)) {
            for (const NamedKey& k : set_one_keys)
                if (k.name == a.name) return &k;
        }
    return nullptr;
}

// The longest name or alias, and then some: the rows of the edit count below live on the stack.
constexpr std::size_t longest_spelling = 15;

constexpr bool spellings_fit() {
    for (const NamedKey& k : set_one_keys)
        if (k.name.size() > longest_spelling) return false;
    for (const KeyAlias& a : key_aliases)
        if (a.alias.size() > longest_spelling) return false;
    return true;
}
static_assert(spellings_fit());

// Edits (a letter left out, added, changed, or two neighbours swapped) from a word to a name or
// alias `b`, case aside.
std::size_t edits_between(std::string_view a, std::string_view b) {
    const std::size_t n = b.size();
    std::array<std::size_t, longest_spelling + 1> before{}, last{}, row{};
    for (std::size_t j = 0; j <= n; ++j) last[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= n; ++j) {
            const bool same = lower(a[i - 1]) == lower(b[j - 1]);
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        before.swap(last);
        last.swap(row);
    }
    return last[n];
}

}  // namespace

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool key_by_name(std::string_view name, uint8_t& code, bool& extended) {
    const NamedKey* k = key_of_name(name);
    if (!k) return false;
    code = k->key.make;
    extended = k->key.extended;
    return true;
}

std::string key_name(uint8_t code, bool extended) {
    for (const NamedKey& k : set_one_keys)
        if (k.key == SetOneKey{code, extended}) return std::string(k.name);
    return "";
}

std::string closest_key_name(std::string_view name) {
    if (name.empty()) return "";
    // A slip is one edit in a short name, about one in three in a long one.
    const std::size_t near_enough = std::max<std::size_t>(1, name.size() / 3);
    std::size_t best = near_enough + 1;
    std::string_view closest;
    auto consider = [&](std::string_view spelling, std::string_view key) {
        // The lengths alone may tell that the two are too far apart.
        const std::size_t longer = std::max(name.size(), spelling.size());
        if (longer - std::min(name.size(), spelling.size()) >= best) return;
        const std::size_t d = edits_between(name, spelling);
        if (d < best) {
            best = d;
            closest = key;
        }
    };
    for (const NamedKey& k : set_one_keys) consider(k.name, k.name);
    for (const KeyAlias& a : key_aliases) consider(a.alias, a.name);
    return std::string(closest);
}

int set_one_bytes(SetOneKey key, bool release, uint8_t out[2]) {
    if (key.make == 0) return 0;
    int n = 0;
    if (key.extended) out[n++] = 0xE0;
    out[n++] = static_cast<uint8_t>(release ? key.make | 0x80 : key.make);
    return n;
}

}  // namespace host
