// What a window on a virtual display shows, read back from the X server through a connection of
// the test's own (so from any process or thread), the text a text screen there reads, and the
// window closed as a window manager closes it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/render.h"
#include "host/window/layout.h"
#include "pc/host_link.h"

// Xlib's own names (None, Bool, Status ...) come last, after everything that may use them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xvfb {

// What a window shows: 0xRRGGBB a pixel, row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
    bool operator==(const Picture&) const = default;
};

// The pixels of `image`, `width` x `height` of them.
inline Picture picture_of_image(XImage* image, int width, int height) {
    Picture p;
    p.width = width, p.height = height;
    p.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    return p;
}

// The window's pixels at its real size; empty when the display or the window is not there.
inline Picture picture_of(const std::string& display_name, unsigned long x_window) {
    Picture p;
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display) return p;
    XWindowAttributes a;
    if (XGetWindowAttributes(display, x_window, &a))
        if (XImage* image = XGetImage(display, x_window, 0, 0, static_cast<unsigned>(a.width),
                                      static_cast<unsigned>(a.height), AllPlanes, ZPixmap)) {
            p = picture_of_image(image, a.width, a.height);
            XDestroyImage(image);
        }
    XCloseDisplay(display);
    return p;
}

// The rows of a text screen as a window shows it, scaled into the picture's area: each cell read
// back as the character whose glyph it shows (a cell with the cursor's underline too), '?' for a
// cell that shows none, trailing blanks stripped. Letters are told from the background, the
// picture's commonest colour, whatever their own colour.
inline std::vector<std::string> text_of(const Picture& p) {
    std::vector<std::string> rows;
    const host::Area area = host::picture_area(p.width, p.height);
    if (area.w < host::text_pixel_width || area.h < host::text_pixel_height) return rows;
    uint32_t background = 0;
    {
        std::vector<std::pair<uint32_t, std::size_t>> seen;
        for (std::size_t i = 0; i < p.rgb.size(); i += 97) {
            auto it = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == p.rgb[i]; });
            if (it == seen.end()) seen.emplace_back(p.rgb[i], 1);
            else ++it->second;
        }
        if (!seen.empty())
            background = std::max_element(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    }
    // The window pixel whose centre lies nearest the centre of source pixel s: the scaler
    // samples s there.
    const auto target = [](int s, int source, int size) {
        return static_cast<int>((static_cast<int64_t>(2 * s + 1) * size) / (int64_t{2} * source));
    };
    for (int row = 0; row < pc::text_rows; ++row) {
        std::string line;
        for (int column = 0; column < pc::text_columns; ++column) {
            uint8_t bits[8];
            for (int gy = 0; gy < 8; ++gy) {
                bits[gy] = 0;
                // Glyph rows are doubled in a cell: the second of the two is read.
                const int y = area.y + target(row * host::text_cell_height + 2 * gy + 1, host::text_pixel_height, area.h);
                for (int gx = 0; gx < 8; ++gx) {
                    const int x = area.x + target(column * host::text_cell_width + gx, host::text_pixel_width, area.w);
                    if (p.at(x, y) != background) bits[gy] |= static_cast<uint8_t>(0x80 >> gx);
                }
            }
            char shown = '?';
            for (int c = 32; c < 127 && shown == '?'; ++c) {
                const uint8_t* glyph = pc::glyph8x8(static_cast<uint8_t>(c));
                bool same = bits[7] == glyph[7] || bits[7] == 0xFF;
                for (int gy = 0; gy < 7 && same; ++gy) same = bits[gy] == glyph[gy];
                if (same) shown = static_cast<char>(c);
            }
            line += shown;
        }
        line.erase(line.find_last_not_of(' ') + 1);
        rows.push_back(line);
    }
    return rows;
}

// The rows as one text, a line each, for a failure's message.
inline std::string joined(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& r : rows) text += r + "\n";
    return text;
}

// Asks the window to close (WM_DELETE_WINDOW), as a window manager does for its close button.
inline bool close_window(const std::string& display_name, unsigned long x_window) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = x_window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, x_window, False, NoEventMask, &e) != 0;
    XSync(display, False);
    XCloseDisplay(display);
    return sent;
}

}  // namespace xvfb
