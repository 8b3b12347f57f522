#include "relay/rooms.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace relay {

namespace {

Action end(Connection to, Ending e) { return Action{Action::Kind::end, to, 0, {}, e}; }
Action text(Connection to, std::string t) { return Action{Action::Kind::text, to, 0, std::move(t), {}}; }
Action feed(Connection to) { return Action{Action::Kind::feed, to, 0, {}, {}}; }

}  // namespace

Rooms::Rooms(Limits limits, NameSource names, std::shared_ptr<RoomQuota> quota)
    : limits_(limits),
      names_(std::move(names)),
      quota_(quota ? std::move(quota) : std::make_shared<RoomQuota>(limits.max_rooms, limits.rooms_per, limits.max_watchers_in_all)) {}

std::size_t Rooms::rooms_from(std::string_view key) const { return quota_->rooms_from(key); }

std::vector<Action> Rooms::opened(Connection c, std::string_view address, const Ask& ask, Millis now) {
    return opened(c, std::vector<PrefixKey>{{std::string(address), Width::address}}, ask, now);
}

std::vector<Action> Rooms::opened(Connection c, const std::vector<PrefixKey>& keys, const Ask& ask, Millis now) {
    latest_ = std::max(latest_, now);
    // 0 is no connection; one connection opens once, and a second word from it changes nothing.
    if (c == 0 || seats_.count(c)) return {};
    switch (ask.kind) {
    case Ask::Kind::unclear: return {end(c, Ending::protocol_error)};
    case Ask::Kind::new_room: return make_room(c, keys, false, now);
    case Ask::Kind::join: {
        const auto it = rooms_.find(ask.room);
        // A stranger's room has a name only for the relay's own use: nobody can join it by name.
        if (it == rooms_.end() || it->second.anyone) return {end(c, Ending::no_such_room)};
        if (it->second.second != 0) return {end(c, Ending::room_full)};
        return pair(it->first, c, now);
    }
    case Ask::Kind::anyone:
        if (!queue_.empty()) return pair(queue_.begin()->second, c, now);
        return make_room(c, keys, true, now);
    case Ask::Kind::watch: return watch(c, ask.room);
    }
    return {end(c, Ending::protocol_error)};
}

std::vector<Action> Rooms::make_room(Connection c, const std::vector<PrefixKey>& keys, bool anyone, Millis now) {
    // Waiting for a stranger makes a room, within the same bounds as making one by hand: one
    // address pairing its own waits makes its rooms no faster than with links.
    if (const std::optional<Ending> no = quota_->take(keys)) return {end(c, *no)};
    std::string name = names_();
    // Sixty random bits do not repeat among a relay's rooms in practice; a source that does
    // repeat must not put two players in someone else's room.
    for (int tries = 0; rooms_.count(name) && tries < 4; ++tries) name = names_();
    if (rooms_.count(name)) {
        quota_->give_back(keys);
        return {end(c, Ending::relay_full)};
    }
    Room room{keys, c, 0, now, -1, now, 0, false, 0, {}, std::make_shared<KeptMatch>(&quota_->kept_bytes)};
    if (anyone) {
        room.anyone = true;
        room.queued = next_queued_++;
        queue_.emplace(room.queued, name);
    }
    rooms_.emplace(name, std::move(room));
    seats_.emplace(c, Seat{name});
    // Who waits for a stranger learns nothing of the room but that it waits.
    return {text(c, anyone ? "waiting" : "room " + name)};
}

std::vector<Action> Rooms::pair(std::string name, Connection c, Millis now) {
    Room& room = rooms_.at(name);
    if (room.anyone) queue_.erase(room.queued);
    room.second = c;
    room.paired = now;
    room.last = now;
    ++paired_;
    seats_.emplace(c, Seat{name});
    return {text(room.first, "paired 1"), text(c, "paired 2")};
}

std::vector<Action> Rooms::watch(Connection c, const std::string& name) {
    const auto it = rooms_.find(name);
    // A stranger's room is nobody's to watch, as it is nobody's to join.
    if (it == rooms_.end() || it->second.anyone) return {end(c, Ending::no_such_room)};
    Room& room = it->second;
    if (!room.kept) return {end(c, Ending::too_long_to_watch)};
    if (room.watchers.size() >= limits_.max_watchers) return {end(c, Ending::room_watched_full)};
    if (!quota_->take_watcher()) return {end(c, Ending::relay_watched_full)};
    room.watchers.push_back(c);
    ++watchers_;
    seats_.emplace(c, Seat{it->first, true});
    std::vector<Action> out{feed(c)};
    tell_watching(room, out);
    return out;
}

void Rooms::tell_watching(const Room& room, std::vector<Action>& out) const {
    const std::string said = "watching " + std::to_string(room.watchers.size());
    for (Connection to : {room.first, room.second})
        if (to != 0) out.push_back(text(to, said));
    for (Connection to : room.watchers) out.push_back(text(to, said));
}

void Rooms::drop_watcher(Room& room, Connection c, const Ending* ending, std::vector<Action>& out) {
    std::erase(room.watchers, c);
    seats_.erase(c);
    --watchers_;
    quota_->give_back_watcher();
    if (ending) out.push_back(end(c, *ending));
    tell_watching(room, out);
}

std::shared_ptr<KeptMatch> Rooms::kept_for(Connection c) const {
    const auto seat = seats_.find(c);
    if (seat == seats_.end() || !seat->second.watcher) return nullptr;
    return rooms_.at(seat->second.room).kept;
}

std::vector<Action> Rooms::message(Connection c, bool is_text, std::size_t size, Millis now, std::string_view bytes) {
    std::vector<Action> out;
    message(c, is_text, size, now, bytes, out);
    return out;
}

void Rooms::message(Connection c, bool is_text, std::size_t size, Millis now, std::string_view bytes,
                    std::vector<Action>& out) {
    latest_ = std::max(latest_, now);
    const auto seat = seats_.find(c);
    if (seat == seats_.end()) return;
    const auto it = rooms_.find(seat->second.room);
    Room& room = it->second;
    if (seat->second.watcher) {
        // A spectator only reads: whatever it sends ends its watching, and nothing else.
        const Ending why = size > limits_.max_message ? Ending::too_large
                           : is_text                  ? Ending::protocol_error
                                                      : Ending::watcher_sent;
        drop_watcher(room, c, &why, out);
        return;
    }
    if (size > limits_.max_message) {
        close_room(std::string(it->first), c, Ending::too_large, Ending::other_left, out, now);
    } else if (is_text || room.second == 0) {
        // Text is the relay's alone to send, and a room that waits has nobody to pass bytes to.
        close_room(std::string(it->first), c, Ending::protocol_error, Ending::other_left, out, now);
    } else {
        room.last = now;
        room.bytes += size;
        out.push_back(Action{Action::Kind::forward, room.first == c ? room.second : room.first, c, {}, {}});
        keep(room, c == room.first ? 1 : 2, size, bytes, out);
    }
}

void Rooms::keep(Room& room, int player, std::size_t size, std::string_view bytes, std::vector<Action>& out) {
    if (!room.kept) return;
    const std::size_t record = watch_record_head + size;
    if (room.kept->size() + record > limits_.watch_bytes ||
        quota_->kept_bytes.load(std::memory_order_relaxed) + record > limits_.watch_bytes_in_all) {
        // Past its bound the match is no longer kept: whoever watches from its start could not
        // be given it, and those watching now are told why they stop.
        room.kept.reset();
        const Ending why = Ending::too_long_to_watch;
        while (!room.watchers.empty()) drop_watcher(room, room.watchers.back(), &why, out);
        return;
    }
    if (bytes.size() == size) room.kept->append(player, bytes);
    else room.kept->append(player, std::string(size, '\0'));
    for (Connection w : room.watchers) out.push_back(feed(w));
}

std::vector<Action> Rooms::too_slow(Connection c, Millis now) {
    latest_ = std::max(latest_, now);
    std::vector<Action> out;
    const auto seat = seats_.find(c);
    if (seat == seats_.end()) return out;
    const Ending why = Ending::too_slow;
    // A spectator that cannot keep up goes alone: the players never hear of it but in the count.
    if (seat->second.watcher) drop_watcher(rooms_.at(seat->second.room), c, &why, out);
    else close_room(std::string(seat->second.room), c, Ending::too_slow, Ending::other_left, out, now);
    return out;
}

std::vector<Action> Rooms::gone(Connection c, Millis now) {
    latest_ = std::max(latest_, now);
    std::vector<Action> out;
    const auto seat = seats_.find(c);
    if (seat == seats_.end()) return out;
    if (seat->second.watcher) {
        drop_watcher(rooms_.at(seat->second.room), c, nullptr, out);
        return out;
    }
    close_room(std::string(seat->second.room), c, Ending::other_left, Ending::other_left, out, now);
    // The one gone hears nothing more.
    std::erase_if(out, [c](const Action& a) { return a.to == c; });
    return out;
}

std::vector<Action> Rooms::tick(Millis now) {
    latest_ = std::max(latest_, now);
    std::vector<Action> out;
    std::vector<std::string> idle;
    for (const auto& [name, room] : rooms_) {
        const Millis life = room.second == 0 ? std::min(limits_.idle, limits_.waiting) : limits_.idle;
        if (now - room.last >= life) idle.push_back(name);
    }
    for (const std::string& name : idle) {
        const Room& room = rooms_.at(name);
        // A wait for a stranger that nobody answered was not idle: it says so.
        const Ending why = room.anyone && room.second == 0 ? Ending::nobody_came : Ending::idle;
        close_room(name, room.first, why, why, out, now);
    }
    return out;
}

void Rooms::close_room(const std::string& name, Connection cause, Ending cause_ending, Ending other_ending,
                       std::vector<Action>& out, Millis now) {
    const auto it = rooms_.find(name);
    if (it == rooms_.end()) return;
    const Room room = it->second;
    rooms_.erase(it);
    if (room.second != 0) --paired_;
    // Out of the queue at once: nobody is paired with a player who has gone.
    if (room.anyone && room.second == 0) queue_.erase(room.queued);
    for (Connection c : {room.first, room.second}) {
        if (c == 0) continue;
        seats_.erase(c);
        out.push_back(end(c, c == cause ? cause_ending : other_ending));
    }
    // Its spectators are told the match is over once they have what the players sent.
    for (Connection w : room.watchers) {
        seats_.erase(w);
        --watchers_;
        quota_->give_back_watcher();
        out.push_back(end(w, Ending::match_over));
    }
    quota_->give_back(room.creator);
    if (on_end_)
        on_end_(RoomEnded{name, room.creator.empty() ? std::string() : room.creator.front().key, room.made,
                          room.paired, now < 0 ? latest_ : now, cause_ending, room.bytes});
}

}  // namespace relay
