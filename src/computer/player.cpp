#include "computer/player.h"

#include "computer/scripted.h"

namespace computer {

namespace {

constexpr double degrees = pi / 180.0;
constexpr double too_close = 80.0;     // nearer than this a shot's blast would reach the shooter
constexpr double keep_off = 120.0;     // with a shell out it keeps at least this far
constexpr double close_in = 450.0;     // and closes in beyond this
constexpr double smallest_shot = 0.6;  // the fire key launches nothing at 0.5 or less

}  // namespace

Player::Player(Level level, int seat, uint64_t seed)
    : level_(level), traits_(traits_of(level)), seat_(seat), dice_(seed ^ (0x5EA7ull + static_cast<uint64_t>(seat) * 0x9E37ull)) {
    draw_shot();
}

void Player::draw_shot() {
    aim_offset_ = dice_.spread(traits_.aim_error_deg * degrees);
    dither_ = dice_.upto(traits_.burst_dither);
    waited_ = 0;
}

void Player::new_match() {
    copy_ = 0;
    done_.clear();
    charging_ = turbo_ = false;
    launched_at_ = burst_at_ = charge_tapped_at_ = turbo_tapped_at_ = -1000;
    their_shell_age_ = 0;
    dodge_this_ = opening_ = false;
    last_ = {};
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
    model_.tell_turbo(seat_, done_.empty() ? turbo_ : done_.front().turbo);
    model_.see(seen_.front());
    Hands hands;
    if (model_.in_match()) hands = act();
    done_.push_back({hands.left ? 1 : hands.right ? -1 : 0, turbo_});
    while (done_.size() > static_cast<std::size_t>(traits_.reaction)) done_.pop_front();
    last_ = hands;
    return hands;
}

Hands Player::act() {
    if (is_scripted(level_)) return scripted_hands(level_, seat_, model_, last_);
    const int d = static_cast<int>(done_.size());  // copies between the screen seen and now
    const ShipModel& seen_me = model_.ship(seat_);
    const ShipModel& them = model_.ship(1 - seat_);
    const ShellModel& mine = model_.shell(seat_);
    const ShellModel& theirs = model_.shell(1 - seat_);

    // Where its own ship is now: what it saw, moved on by what its hands did since.
    double heading = seen_me.heading;
    Vec me = seen_me.at;
    for (const Done& step : done_) {
        heading += step.turn * turn_step;
        me = me + along(heading, std::max(seen_me.strength, 0.0) * (step.turbo ? 2.0 : 1.0));
    }
    if (seen_me.fuel <= 1.0) turbo_ = false;
    const double speed = std::max(seen_me.strength, 0.0) * (turbo_ ? 2.0 : 1.0);
    const double lead = traits_.lead * d;

    const Vec them_now = them.ahead(lead);
    const double distance = (them_now - me).length();

    Hands hands;
    double want_heading = heading_of(them_now - me);
    bool want_turbo = distance > traits_.chase_range && seen_me.fuel > traits_.fuel_reserve + 400;

    // A shell of theirs coming: out of its way, across its path.
    if (theirs.flying && theirs.age < their_shell_age_) dodge_this_ = dice_.chance(traits_.dodge_chance);
    if (theirs.flying && their_shell_age_ == 0) dodge_this_ = dice_.chance(traits_.dodge_chance);
    their_shell_age_ = theirs.flying ? theirs.age : 0;
    bool dodging = false;
    if (theirs.flying) {
        double closest = 1e18, soon = 1e18;
        for (int n = 0; n <= 120; n += 3) {
            const double gap = (theirs.ahead(d + n) - (me + along(heading, speed) * n)).reach();
            closest = std::min(closest, gap);
            if (n <= 30) soon = std::min(soon, gap);
        }
        // Anyone gets out of the way of a shell about to reach them; seeing it coming from
        // afar is the level's.
        if ((dodge_this_ && closest < 60) || soon < 45) {
            dodging = true;
            const double across = heading_of(theirs.velocity);
            const Vec off = me - theirs.ahead(d);
            const double side = theirs.velocity.x * off.y - theirs.velocity.y * off.x;  // which side of its path
            want_heading = across + (side < 0 ? pi / 2 : -pi / 2);
            want_turbo = seen_me.fuel > 300;
        }
    }

    // Its hands know whether its shell is out: launched and not burst, and not yet burst by
    // itself. What the screen shows of it counts only for the shell launched last.
    if (launched_at_ > burst_at_ && copy_ - launched_at_ > d + 4 && seen_me.charge >= 0.5 &&
        !(mine.flying && copy_ - d - mine.age >= launched_at_ - 1))
        launched_at_ = -1000;  // the charge is still there: that shot never left
    const bool shell_out = launched_at_ > burst_at_ && copy_ - launched_at_ <= shell_life;
    const bool shell_seen = shell_out && mine.flying && copy_ - d - mine.age >= launched_at_ - 1;

    // Its own shell's blast must never catch it: the blast comes where the shell is when the
    // hand presses, and the ships have moved one more frame by then.
    auto safe_to_burst = [&](int turn_now) {
        const Vec blast = mine.ahead(d);
        const Vec me_then = me + along(heading + turn_now * turn_step, speed);
        return (blast - me_then).reach() > blast_reach + 8.0 + 2.0 * speed;
    };

    int turn_now = 0;
    auto steer = [&](double target) {
        const double off = wrapped(target - heading);
        turn_now = off > turn_step / 2 ? 1 : off < -turn_step / 2 ? -1 : 0;
    };

    // The charge it has now, by what the bar showed and its own charging since; charged to its
    // size, it keeps the charge until the shot.
    const double charge = std::min(seen_me.charge + (charging_ ? 0.1 * d : 0.0), most_charge);
    if (copy_ - charge_tapped_at_ > 1 && !last_.charge) {
        if (!charging_ && charge < traits_.shell_size - 0.05) hands.charge = true;
        if (charging_ && (charge >= traits_.shell_size || charge > 7.3)) hands.charge = true;
        if (hands.charge) charging_ = !charging_, charge_tapped_at_ = copy_;
    }

    if (shell_out) {
        if (!dodging) {
            if (distance < keep_off) want_heading = heading_of(me - them_now);
            else if (distance > close_in) want_heading = heading_of(them_now - me);
        }
        // Its shell about to burst by itself near it: away from where it will.
        if (shell_seen && mine.age + d >= shell_life - 12) {
            const Vec end = mine.ahead(shell_life - mine.age);
            if ((end - me).reach() < blast_reach + 40) want_heading = heading_of(me - end), want_turbo = seen_me.fuel > 100;
        }
        steer(want_heading);
        if (shell_seen && !last_.fire) {
            const int n = static_cast<int>(std::lround(lead));
            const double now = (mine.ahead(n) - them.ahead(n + 1)).reach();
            const double next = (mine.ahead(n + 1) - them.ahead(n + 2)).reach();
            bool burst = false;
            if (now < blast_reach - 5 && (next >= now || now < 10)) {
                if (waited_ >= dither_) burst = true;
                ++waited_;
            } else if (waited_ > 0 && now < blast_reach + 10) {
                // It meant to burst and was slow: now or never.
                burst = true;
            } else if (mine.age > 20 && next > now + 1 && now > 90) {
                burst = true;  // gone past: let it go, to have the shell again
            }
            if (burst && safe_to_burst(turn_now)) {
                hands.fire = true;
                burst_at_ = copy_;
                draw_shot();
            }
        }
    } else {
        // Aim where a shell of this size meets them, and fire once the nose points there.
        const double size = std::max(charge, smallest_shot);
        const double shell_speed = 8.0 - size;
        double aim = want_heading;
        bool meets = false;
        for (int m = 1; m <= static_cast<int>(traits_.fire_time); m += 2) {
            const Vec there = them.ahead(lead + m);
            if (shell_speed * m >= (there - me).length()) {
                aim = heading_of(there - me) + aim_offset_;
                meets = true;
                break;
            }
        }
        // Too near to shoot: away, straight on, until there is room to turn back.
        if (distance < too_close) opening_ = true;
        if (opening_ && distance > too_close + 60) opening_ = false;
        if (!dodging) {
            const double away = heading_of(me - them_now);
            want_heading = !opening_ ? aim : std::fabs(wrapped(away - heading)) < pi / 2 ? heading : away;
            if (opening_ && seen_me.fuel > traits_.fuel_reserve * 0.5 + 200) want_turbo = true;
        }
        steer(want_heading);
        const double nose = heading + turn_now * turn_step;
        const double tolerance = std::max(1.6, traits_.aim_error_deg * 0.4) * degrees;
        const bool charged = charge >= traits_.shell_size - 0.15 && charge > smallest_shot;
        if (meets && charged && !opening_ && std::fabs(wrapped(nose - aim)) <= tolerance && !last_.fire &&
            !hands.charge) {
            hands.fire = true;
            launched_at_ = copy_;
            charging_ = false;
        }
    }

    hands.left = turn_now > 0;
    hands.right = turn_now < 0;
    if (want_turbo != turbo_ && copy_ - turbo_tapped_at_ > 2 && !last_.turbo && seen_me.fuel > 60) {
        hands.turbo = true;
        turbo_ = want_turbo;
        turbo_tapped_at_ = copy_;
    }
    return hands;
}

}  // namespace computer
