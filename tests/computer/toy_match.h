// A match by the game's rules, small and in the test, that shows its frames as sight would
// describe them: the players can be tried against each other, and against the rules, without
// a machine. Frame order, key timing (the hands of one screen act at that frame's key step),
// the camera, shells, blasts and strength follow the game; pictures and pixels do not exist.
#pragma once

#include <cmath>
#include <cstdlib>

#include "computer/hands.h"
#include "sight/scene.h"

namespace toy {

struct Ship {
    float x, y, deg, damage = 2.0f, turbo = 0;
    int fuel = 5000;
    float charge = 0;
    bool charging = false;
    float v = 2.0f;
};
struct Shell {
    float x = 0, y = 0, vx = 0, vy = 0, size = 0;
    int life = 0;
    bool on = false, lon = false;
};

struct Match {
    Ship s[2] = {{-150, -150, 0}, {150, 150, 180}};
    Shell b[2];
    computer::Hands held[2]{}, last[2]{};
    int frames = 0;
    int exit = 0;                   // bit 1: player 1 destroyed, bit 2: player 2
    int own_hits[2] = {0, 0};       // blasts of a player's own shell that took its strength
    int hits_taken[2] = {0, 0};
    double zoom = 1;
    int mx = 0, my = 0;

    static double rad(float deg) { return deg * 3.141592653589793 / 180.0f; }
    void setspeed(Ship& ship) { ship.v = ship.turbo != 0 ? ship.damage * 2.0f : ship.damage; }
    void fire(Shell& shell, const Ship& ship, float size) {
        const double a = rad(ship.deg);
        shell.size = size;
        const float v = 8.0f - size;
        shell.vx = static_cast<float>(std::cos(a) * v);
        shell.vy = static_cast<float>(std::sin(a) * v);
        shell.x = ship.x, shell.y = ship.y;
        shell.on = true, shell.life = 500;
    }
    sight::Spot pixel(float x, float y) const {
        return {static_cast<float>(std::trunc((x - mx) * zoom + 100)), static_cast<float>(std::trunc((y - my) * zoom + 100))};
    }

    // One frame up to its screen copy; what sight would tell of that screen.
    sight::Scene frame() {
        ++frames;
        for (int i = 0; i < 2; ++i) last[i] = held[i];  // the snapshots of the live flags
        for (Ship& ship : s) {
            const double a = rad(ship.deg);
            ship.x += static_cast<float>(ship.v * std::cos(a));
            ship.y -= static_cast<float>(ship.v * std::sin(a));
            if (ship.turbo != 0) {
                ship.fuel -= 11;
                if (ship.fuel <= 0) ship.fuel = -50, ship.turbo = 0, setspeed(ship);
            }
            if (ship.fuel < 5000) ++ship.fuel;
            if (ship.charging) ship.charge = static_cast<float>(ship.charge + 0.1);
        }
        for (int i = 0; i < 2; ++i)
            if (s[i].charge > 7.9) fire(b[i], s[i], 7.9f), s[i].charging = false, s[i].charge = 0;
        for (Shell& shell : b)
            if (shell.on) {
                shell.x += shell.vx, shell.y -= shell.vy;
                if (--shell.life == 0) shell.on = false;
            }
        mx = static_cast<int>(std::trunc((s[0].x + s[1].x) / 2));
        my = static_cast<int>(std::trunc((s[0].y + s[1].y) / 2));
        const int dx = std::abs(static_cast<int>(std::trunc(s[0].x - s[1].x)));
        const int dy = std::abs(static_cast<int>(std::trunc(s[0].y - s[1].y)));
        const int gd = dx > dy ? dx : dy;
        zoom = gd ? std::fmin(130.0 / gd, 1.0) : 1.0;

        sight::Scene scene{};
        scene.showing = sight::Showing::match;
        scene.zoom = zoom;
        for (int i = 0; i < 2; ++i) {
            const Shell& shell = b[i];
            const sight::Spot at = pixel(shell.x, shell.y);
            const bool inside = at.x >= 0 && at.x < 200 && at.y >= 0 && at.y < 200;
            if (shell.on && inside) scene.shells[scene.shell_count++] = at;
            if (!shell.on && shell.lon && inside) scene.blasts[scene.blast_count++] = at;
        }
        for (int i = 0; i < 2; ++i) {
            Ship& ship = s[i];
            for (int j = 0; j < 2; ++j) {
                const Shell& shell = b[j];
                if (!shell.on && shell.lon && shell.x + 30 > ship.x && shell.x - 30 < ship.x && shell.y + 30 > ship.y &&
                    shell.y - 30 < ship.y) {
                    ship.damage -= shell.size / 4.0f;
                    ++hits_taken[i];
                    if (i == j) ++own_hits[i];
                    break;
                }
            }
            setspeed(ship);
        }
        for (int i = 0; i < 2; ++i) {
            const sight::Spot at = pixel(s[i].x, s[i].y);
            scene.ships[i] = {true, at.x, at.y, rad(s[i].deg), true};
            auto fraction = [](double f) { return static_cast<float>(f < 0 ? 0 : f > 0.99999 ? 1 : f); };
            // The bars as whole pixels, as a screen shows them.
            auto pixels = [&](double f, int length) {
                return static_cast<float>(std::ceil(fraction(f) * length - 1e-9) / length);
            };
            scene.bars[i] = {pixels(s[i].damage / 1.99, 50), pixels(s[i].fuel / 5000.0, 80), pixels(s[i].charge / 7.9, 80)};
            if (s[i].damage <= 0) exit |= 1 << i;
        }
        for (Shell& shell : b) shell.lon = shell.on;
        return scene;
    }

    // The key step: what each seat's hands hold now, against the snapshots of this frame.
    void keys(const computer::Hands hands[2]) {
        for (int i = 0; i < 2; ++i) {
            held[i] = hands[i];
            Ship& ship = s[i];
            Shell& shell = b[i];
            const computer::Hands& h = hands[i];
            if (h.left) ship.deg += 2.8125f;
            if (h.right) ship.deg -= 2.8125f;
            if (h.turbo && !last[i].turbo && ship.fuel > 0) ship.turbo = ship.turbo != 0 ? 0.0f : 1.0f, setspeed(ship);
            if (h.fire) {
                if (shell.on && !last[i].fire) shell.on = false;
                else if (ship.charge > 0.5f) fire(shell, ship, ship.charge), ship.charging = false, ship.charge = 0;
            }
            if (h.charge && !last[i].charge) ship.charging = !ship.charging;
        }
    }
    bool over() const { return exit != 0; }
};

}  // namespace toy
