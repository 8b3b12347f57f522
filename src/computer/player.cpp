#include "computer/player.h"

namespace computer {

namespace {

constexpr double degrees = pi / 180.0;
constexpr double too_close = 80.0;         // nearer than this a shot's blast would reach the shooter
constexpr double room_to_turn_back = 60.0; // and at least this much farther it turns back to shoot
constexpr double keep_off = 120.0;         // with a shell out it keeps at least this far
constexpr double close_in = 450.0;         // and closes in beyond this
constexpr double smallest_shot = 0.6;      // the fire key launches nothing at 0.5 or less
constexpr double charge_a_copy = 0.1;
constexpr double charge_to_stop = 7.3;     // never near the limit, where the shell leaves by itself
constexpr double charged_within = 0.15;    // of its size, a shell is charged
constexpr double least_aim_tolerance_deg = 1.6;
constexpr double aim_tolerance_share = 0.4;  // of its aim spread

// Their shell: it looks up to this far ahead, every few copies, and gets out of the way when it
// would come nearer than the shell's blast reaches, more or less.
constexpr int look_ahead = 120, look_step = 3, about_to_reach = 30;
constexpr double seen_coming_within = 60, reaching_within = 45;
constexpr double fuel_to_dodge = 300;
// Copies of a match it stays fresh for, and by which it has lost this share of its dodging.
constexpr int fresh_for = 5000, worn_after = 12000;
constexpr double most_worn = 0.6;

// Its own burst: where the blast comes and a margin for how far its ship moves in a frame.
constexpr double burst_margin = 8.0, burst_margin_per_speed = 2.0;
constexpr double bursts_within = blast_reach - 5;  // of them, nearest now
constexpr double bursts_at_once_within = 10;
constexpr double too_late_beyond = blast_reach + 10;
constexpr int let_go_after = 20;            // copies of flight, a shell that has gone past them
constexpr double gone_past_beyond = 90;
constexpr int own_end_warning = 12;         // copies before its shell bursts by itself
constexpr double clear_of_own_end = blast_reach + 40;
constexpr double fuel_to_flee_own_end = 100;

constexpr double fuel_to_chase_above_kept = 400;
constexpr double fuel_for_opening_share = 0.5, fuel_for_opening_above = 200;
constexpr double least_fuel_to_tap = 60;
constexpr int copies_between_taps = 2;

// Far off, the ships are dots and the screen no longer shows how far: a ship a pixel or two wide
// is anything beyond a few thousand units. It flies at them with all the turbo it has and shoots
// along the way, each shell bursting by itself.
constexpr double dots_below_zoom = 2.5 / 60.0;
constexpr double fuel_to_chase_dots = 60;
// Too near for so long, it has not made room; crippled beside them it cannot, and shoots all the
// same: its own blast may take it with them.
constexpr int stuck_after = 400;
constexpr double crippled_below = 0.5;  // of strength: its speed, too slow to make room
constexpr int burst_stuck_after = 2;    // copies of flight
constexpr double stuck_aim_tolerance_deg = 25;
// A match this long (over three minutes and a half) it plays all out: no dodging, and a shell
// goes off over them whether or not its blast reaches its own ship.
constexpr int all_out_after = 15000;

}  // namespace

Player::Player(Level level, int seat, uint64_t seed)
    : level_(level), traits_(traits_of(level)), seat_(seat), dice_(seed ^ (0x5EA7ull + static_cast<uint64_t>(seat) * 0x9E37ull)) {
    draw_shot();
}

void Player::draw_shot() {
    aim_offset_ = dice_.spread(traits_.aim_spread_deg * degrees);
    dither_ = dice_.upto(traits_.bursts_late_by_up_to);
    waited_ = 0;
    hold_fire_ = dice_.upto(traits_.holds_fire_up_to);
    held_fire_ = 0;
}

void Player::new_match() {
    traits_ = traits_of(level_);
    copy_ = 0;
    done_.clear();
    charging_ = turbo_ = false;
    launched_at_ = burst_at_ = charge_tapped_at_ = turbo_tapped_at_ = -1000;
    their_shell_age_ = 0;
    sees_this_coming_ = dodges_this_at_last_ = opening_ = false;
    opening_since_ = 0;
    last_ = {};
    whim_ = {};
    // Each match opens its own way: the first shot's aim and how long it is held are the seed's.
    draw_shot();
    hold_fire_ = dice_.upto(traits_.first_shot_after_up_to);
}

Hands Player::play(const sight::Scene& scene) {
    seen_.push_back(scene);
    while (seen_.size() > static_cast<std::size_t>(traits_.reaction) + 1) seen_.pop_front();
    if (scene.showing != sight::Showing::match) {
        // Off the match the hands leave the keys alone: Space and X on the title are the person's.
        in_match_ = false;
        last_ = {};
        return last_;
    }
    if (!in_match_) {
        in_match_ = true;
        new_match();
    }
    ++copy_;
    if (traits_.plays_as_easy_after > 0 && copy_ >= traits_.plays_as_easy_after) traits_ = traits_of(Level::easy);
    model_.tell_turbo(seat_, done_.empty() ? turbo_ : done_.front().turbo);
    model_.see(seen_.front());
    Hands hands;
    if (model_.in_match()) hands = act();
    done_.push_back({hands.left ? 1 : hands.right ? -1 : 0, turbo_});
    while (done_.size() > static_cast<std::size_t>(traits_.reaction)) done_.pop_front();
    last_ = hands;
    return hands;
}

Player::Now Player::reckon() {
    const ShipModel& seen_me = model_.ship(seat_);
    Now now{};
    now.late = static_cast<int>(done_.size());
    // Where its own ship is now: what it saw, moved on by what its hands did since.
    now.heading = seen_me.heading;
    now.me = seen_me.at;
    for (const Done& step : done_) {
        now.heading += step.turn * turn_step;
        now.me = now.me + along(now.heading, std::max(seen_me.strength, 0.0) * (step.turbo ? 2.0 : 1.0));
    }
    if (seen_me.fuel <= 1.0) turbo_ = false;
    now.speed = std::max(seen_me.strength, 0.0) * (turbo_ ? 2.0 : 1.0);
    now.lead = traits_.allows_for_reaction * now.late;
    now.them = model_.ship(1 - seat_).ahead(now.lead);
    now.distance = (now.them - now.me).length();
    // The charge it has now, by what the bar showed and its own charging since.
    now.charge = std::min(seen_me.charge + (charging_ ? charge_a_copy * now.late : 0.0), most_charge);
    return now;
}

// A shell of theirs coming: out of its way, across its path. Each shell is seen coming from afar
// or not, and dodged at the last moment or not, by the level's chances.
bool Player::dodge(const Now& now, double& want_heading, bool& want_turbo) {
    const ShellModel& theirs = model_.shell(1 - seat_);
    const bool new_shell = theirs.flying && (theirs.age < their_shell_age_ || their_shell_age_ == 0);
    if (new_shell) {
        // A long match wears it down: it sees fewer shells coming, and in time gets out of the
        // way of fewer, so that two players who dodge everything still end their match.
        const double worn =
            1.0 - most_worn * std::clamp(static_cast<double>(copy_ - fresh_for) / (worn_after - fresh_for), 0.0, 1.0);
        sees_this_coming_ = dice_.chance(traits_.sees_shells_coming * worn);
        dodges_this_at_last_ = dice_.chance(traits_.dodges_at_the_last_moment * worn);
        strays_into_this_ = !sees_this_coming_ && dice_.chance(traits_.strays_into_shells);
    }
    their_shell_age_ = theirs.flying ? theirs.age : 0;
    if (!theirs.flying) return false;
    if (strays_into_this_) {
        // Not seeing it, it flies on across the shell's way: to where it meets the shell, if it can.
        for (int n = 0; n <= look_ahead; n += look_step) {
            const Vec there = theirs.ahead(now.late + n);
            if ((there - now.me).length() <= now.speed * n + blast_reach) {
                want_heading = heading_of(there - now.me);
                return true;
            }
        }
        return false;
    }
    double closest = 1e18, soon = 1e18;
    for (int n = 0; n <= look_ahead; n += look_step) {
        const double gap = (theirs.ahead(now.late + n) - (now.me + along(now.heading, now.speed) * n)).reach();
        closest = std::min(closest, gap);
        if (n <= about_to_reach) soon = std::min(soon, gap);
    }
    if (!(sees_this_coming_ && closest < seen_coming_within) && !(dodges_this_at_last_ && soon < reaching_within))
        return false;
    const double across = heading_of(theirs.velocity);
    const Vec off = now.me - theirs.ahead(now.late);
    const double side = theirs.velocity.x * off.y - theirs.velocity.y * off.x;  // which side of its path
    want_heading = across + (side < 0 ? pi / 2 : -pi / 2);
    want_turbo = model_.ship(seat_).fuel > fuel_to_dodge;
    return true;
}

// Charged to its size, it keeps the charge until the shot.
void Player::charge_to_size(const Now& now, Hands& hands) {
    if (copy_ - charge_tapped_at_ <= 1 || last_.charge) return;
    if (!charging_ && now.charge < traits_.shell_size - 0.05) hands.charge = true;
    if (charging_ && (now.charge >= traits_.shell_size || now.charge > charge_to_stop)) hands.charge = true;
    if (hands.charge) charging_ = !charging_, charge_tapped_at_ = copy_;
}

// Its hands know whether its shell is out: launched and not burst, and not yet burst by itself.
// What the screen shows of it counts only for the shell launched last.
bool Player::shell_out(const Now& now, bool& seen) {
    const ShellModel& mine = model_.shell(seat_);
    const bool this_shell_seen = mine.flying && copy_ - now.late - mine.age >= launched_at_ - 1;
    if (launched_at_ > burst_at_ && copy_ - launched_at_ > now.late + 4 && model_.ship(seat_).charge >= 0.5 &&
        !this_shell_seen)
        launched_at_ = -1000;  // the charge is still there: that shot never left
    const bool out = launched_at_ > burst_at_ && copy_ - launched_at_ <= shell_life;
    seen = out && this_shell_seen;
    return out;
}

void Player::burst_when_over_them(const Now& now, int turn_now, Hands& hands) {
    const ShellModel& mine = model_.shell(seat_);
    const ShipModel& them = model_.ship(1 - seat_);
    // Its own shell's blast must never catch it: the blast comes where the shell is when the
    // hand presses, and the ships have moved one more frame by then. Stuck beside them, it
    // bursts all the same.
    const Vec blast = mine.ahead(now.late);
    const Vec me_then = now.me + along(now.heading + turn_now * turn_step, now.speed);
    const bool safe = (blast - me_then).reach() > blast_reach + burst_margin + burst_margin_per_speed * now.speed;
    const bool stuck = stuck_beside_them() || copy_ > all_out_after;
    const int n = static_cast<int>(std::lround(now.lead));
    const double gap = (mine.ahead(n) - them.ahead(n + 1)).reach();
    const double next = (mine.ahead(n + 1) - them.ahead(n + 2)).reach();
    bool burst = false;
    if (gap < bursts_within && (next >= gap || gap < bursts_at_once_within)) {
        if (waited_ >= dither_) burst = true;
        ++waited_;
    } else if (waited_ > 0 && gap < too_late_beyond) {
        burst = true;  // it meant to burst and was slow: now or never
    } else if (mine.age > let_go_after && next > gap + 1 && gap > gone_past_beyond) {
        burst = true;  // gone past: let it go, to have the shell again
    }
    if (burst && (safe || stuck)) {
        hands.fire = true;
        burst_at_ = copy_;
        draw_shot();
    }
}

// A ship that follows it closes in all the while it turns round to face them: turned back at a
// fixed room, it would be too near again before its nose came round, and so on for good.
double Player::room_for_the_turn(const Now& now) const {
    const Vec to_me = now.me - now.them;
    const double apart = std::max(to_me.length(), 1.0);
    const Vec their_velocity = model_.ship(1 - seat_).velocity();
    const double closing = (their_velocity.x * to_me.x + their_velocity.y * to_me.y) / apart;
    if (closing <= 0) return 0;
    const double turn_copies = std::fabs(wrapped(heading_of(now.them - now.me) - now.heading)) / turn_step;
    return traits_.allows_for_their_closing_in * closing * turn_copies;
}

bool Player::stuck_beside_them() const {
    const bool cornered = opening_ && copy_ - opening_since_ > stuck_after;
    return cornered && model_.ship(seat_).strength < crippled_below;
}

Hands Player::act() {
    if (is_scripted(level_)) return scripted_hands(level_, seat_, model_, last_, dice_, whim_);
    const Now now = reckon();
    const ShipModel& seen_me = model_.ship(seat_);
    const ShellModel& mine = model_.shell(seat_);
    const bool dots = model_.zoom() < dots_below_zoom;

    Hands hands;
    double want_heading = heading_of(now.them - now.me);
    bool want_turbo = dots ? seen_me.fuel > fuel_to_chase_dots
                           : now.distance > traits_.chases_beyond &&
                                 seen_me.fuel > traits_.fuel_kept_for_dodging + fuel_to_chase_above_kept;
    // Long too near a crippled ship, whose shells go off all around it, it stops getting out of
    // their way, to make room; crippled itself, it has no way to make room, and shoots all the same.
    const bool cornered = opening_ && copy_ - opening_since_ > stuck_after;
    const bool stuck = stuck_beside_them();
    const bool beside_a_wreck = (cornered && model_.ship(1 - seat_).strength < crippled_below) || copy_ > all_out_after;
    double dodge_heading = want_heading;
    bool dodge_turbo = want_turbo;
    const bool dodging = dodge(now, dodge_heading, dodge_turbo) && !beside_a_wreck;
    if (dodging) want_heading = dodge_heading, want_turbo = dodge_turbo;

    int turn_now = 0;
    auto steer = [&](double target) {
        const double off = wrapped(target - now.heading);
        turn_now = off > turn_step / 2 ? 1 : off < -turn_step / 2 ? -1 : 0;
    };

    charge_to_size(now, hands);

    bool shell_seen = false;
    if (shell_out(now, shell_seen)) {
        if (!dodging && !dots) {
            if (now.distance < keep_off) want_heading = heading_of(now.me - now.them);
            else if (now.distance > close_in) want_heading = heading_of(now.them - now.me);
        }
        // Its shell about to burst by itself near it: away from where it will.
        if (shell_seen && mine.age + now.late >= shell_life - own_end_warning) {
            const Vec end = mine.ahead(shell_life - mine.age);
            if ((end - now.me).reach() < clear_of_own_end)
                want_heading = heading_of(now.me - end), want_turbo = seen_me.fuel > fuel_to_flee_own_end;
        }
        steer(want_heading);
        if (stuck && !last_.fire && copy_ - launched_at_ >= burst_stuck_after && now.distance < blast_reach) {
            // Beside them, crippled: the shell goes off as it leaves, over both ships.
            hands.fire = true;
            burst_at_ = copy_;
            draw_shot();
        } else if (shell_seen && !last_.fire) {
            burst_when_over_them(now, turn_now, hands);
        }
    } else {
        // Aim where a shell of this size meets them, and fire once the nose points there.
        const double size = std::max(now.charge, smallest_shot);
        const double shell_speed = 8.0 - size;
        const ShipModel& them = model_.ship(1 - seat_);
        double aim = want_heading + aim_offset_;
        bool meets = dots;  // too far to tell: along the way, as near as it can
        for (int m = 1; !dots && m <= static_cast<int>(traits_.longest_shot_copies); m += 2) {
            const Vec there = them.ahead(now.lead + m);
            if (shell_speed * m >= (there - now.me).length()) {
                aim = heading_of(there - now.me) + aim_offset_;
                meets = true;
                break;
            }
        }
        // Too near to shoot: away, straight on, until there is room to turn back.
        if (now.distance < too_close && !opening_) opening_ = true, opening_since_ = copy_;
        if (opening_ && now.distance > too_close + room_to_turn_back + room_for_the_turn(now)) opening_ = false;
        const bool holding_off = opening_ && !stuck_beside_them();
        const bool charged = now.charge >= traits_.shell_size - charged_within && now.charge > smallest_shot;
        // Charged, it may hold its fire a while (the level's, and longer for a match's first
        // shot); meanwhile it may fly out in front of them.
        const bool waiting = charged && held_fire_++ < hold_fire_;
        if (!dodging) {
            const double away = heading_of(now.me - now.them);
            want_heading = !holding_off ? aim : std::fabs(wrapped(away - now.heading)) < pi / 2 ? now.heading : away;
            if (holding_off && seen_me.fuel > traits_.fuel_kept_for_dodging * fuel_for_opening_share + fuel_for_opening_above)
                want_turbo = true;
            if (waiting && !holding_off && traits_.waits_in_front_of_them > 0)
                want_heading = heading_of(them.ahead(now.lead) + along(them.heading, traits_.waits_in_front_of_them) - now.me);
        }
        steer(want_heading);
        const double nose = now.heading + turn_now * turn_step;
        // Stuck close by, any shot near them will do: they are within reach of its blast.
        const double tolerance =
            stuck && now.distance < 2 * blast_reach ? stuck_aim_tolerance_deg * degrees
                  : std::max(least_aim_tolerance_deg, traits_.aim_spread_deg * aim_tolerance_share) * degrees;
        // Stuck within reach of its blast, where it points matters no more.
        const bool aimed = charged && !holding_off &&
                           ((meets && std::fabs(wrapped(nose - aim)) <= tolerance) || (stuck && now.distance < blast_reach));
        if (aimed && !waiting && !last_.fire && !hands.charge) {
            hands.fire = true;
            launched_at_ = copy_;
            charging_ = false;
        }
    }

    hands.left = turn_now > 0;
    hands.right = turn_now < 0;
    if (want_turbo != turbo_ && copy_ - turbo_tapped_at_ > copies_between_taps && !last_.turbo &&
        seen_me.fuel > least_fuel_to_tap) {
        hands.turbo = true;
        turbo_ = want_turbo;
        turbo_tapped_at_ = copy_;
    }
    return hands;
}

}  // namespace computer
