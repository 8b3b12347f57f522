#include "web/web_host.h"

#include <emscripten.h>

#include <algorithm>

#include "web/browser_keys.h"

// The page's side, in page.js: it counts copies and shows standard error (its canvas is the
// presenter's). Missing callbacks are no fault: a page may leave any of them out.
EM_JS(void, zrv_page_copied, (double copies), { if (Module.zrvCopied) Module.zrvCopied(copies); });
EM_JS(void, zrv_page_stderr, (const char* line), { if (Module.zrvStderr) Module.zrvStderr(UTF8ToString(line)); });

namespace web {

namespace {

using std::chrono::milliseconds;

// A key may wake a wait at most this late; also how long an open wait sleeps before it looks
// again (the machine stays in charge of the wait).
constexpr auto slice = milliseconds(16);
// A scripted run hands control back this often, so that the page shows it and stays alive.
constexpr auto yield_interval = milliseconds(50);

}  // namespace

WebHost::WebHost(std::vector<host::KeyEvent> script, bool scripted) : scripted_(scripted) {
    script_.start(std::move(script), scripted);
    // A scripted run is compared with the native screenshots, which show no cursor, and never
    // shows the overlay.
    presenter_.set_cursor(!scripted);
    presenter_.show_overlay(true);
}

bool WebHost::start(const host::Options& options, std::string&) {
    pacer_ = host::Pacer(options.speed, host::Pacer::Timers::late);
    if (!scripted_ && options.overlay) presenter_.set_overlay(options.overlay());
    if (!scripted_ && options.pad_keys.presses_anything()) pads_.emplace(keys_, options.pad_keys, 0);  // the first gamepad plays player 1
    return true;
}

// The standard mapping's buttons by their index (the Gamepad API's `buttons`), 16 of them.
void WebHost::pad(int index, unsigned buttons, double stick) {
    if (!pads_) return;
    if (std::find(pads_connected_.begin(), pads_connected_.end(), index) == pads_connected_.end()) {
        pads_connected_.push_back(index);
        pads_->connected(index);
    }
    using host::PadButton;
    static constexpr struct {
        int bit;
        PadButton button;
    } standard[] = {
        {0, PadButton::south},          {1, PadButton::east},           {2, PadButton::west},
        {3, PadButton::north},          {4, PadButton::left_shoulder},  {5, PadButton::right_shoulder},
        {8, PadButton::back},           {9, PadButton::start},          {12, PadButton::dpad_up},
        {13, PadButton::dpad_down},     {14, PadButton::dpad_left},     {15, PadButton::dpad_right},
    };
    const auto now = Clock::now();
    for (const auto& b : standard) pads_->button(index, b.button, (buttons >> b.bit) & 1u, now);
    pads_->stick(index, std::clamp(stick, -1.0, 1.0));
}

void WebHost::pad_gone(int index) {
    const auto at = std::find(pads_connected_.begin(), pads_connected_.end(), index);
    if (!pads_ || at == pads_connected_.end()) return;
    pads_connected_.erase(at);
    pads_->disconnected(index);
}

void WebHost::set_labels(bool on) {
    presenter_.show_overlay(on);
    if (have_screen_) draw(screen_, false);
}

void WebHost::touch(uint8_t make, bool down) {
    // The gamepads hold keys as holders 1 to PadKeys::most_pads; the touch controls come last.
    static_assert(host::PadKeys::most_pads < host::KeyFeed::most_holders);
    constexpr int touch_holder = host::KeyFeed::most_holders;
    if (make == 0 || make >= 0x80) return;  // a key file's code that is no key's make
    const host::SetOneKey key{make, false};
    if (down) {
        keys_.hold(key, touch_holder);
    } else {
        keys_.let_go(key, touch_holder);
    }
}

// `force`: the screen converted and shown again, though it may not have changed (a notice's).
void WebHost::draw(const pc::ScreenView& screen, bool force) {
    if (force) presenter_.forget();
    presenter_.show(screen);
    drawn_version_ = screen.version;
}

bool WebHost::sleep_until(Clock::time_point deadline) {
    for (;;) {
        if (keys_.has_bytes()) return true;
        const auto now = Clock::now();
        if (now >= deadline) return false;
        // Whole milliseconds, rounded up: waking early would cost another turn of the browser's
        // timers, which it holds to 4 ms at the least, and slow the pace.
        const auto left = std::min<Clock::duration>(deadline - now, slice);
        emscripten_sleep(static_cast<unsigned>(std::chrono::ceil<milliseconds>(left).count()));
    }
}

void WebHost::yield_now_and_then() {
    const auto now = Clock::now();
    if (now - last_yield_ < yield_interval) return;
    if (have_screen_) draw(screen_, false);
    zrv_page_copied(static_cast<double>(copies_));
    emscripten_sleep(0);
    last_yield_ = Clock::now();
}

void WebHost::pump(const pc::BusPoint& at, pc::KeySink& keys) {
    if (scripted_) {
        script_.pump(at, keys);
        yield_now_and_then();
    } else {
        keys_.hand_in(keys);
    }
}

int64_t WebHost::wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) {
    if (scripted_) return script_.wait(kind, at, until_ns);
    return host::wait_in_real_time(*this, pacer_, kind, at, until_ns, slice);
}

void WebHost::before_sleeping() {
    if (have_screen_) draw(screen_, false);
}

void WebHost::copied(const pc::ScreenView& screen, const pc::BusPoint& at) {
    notice_shown_ = false;
    screen_ = screen;
    have_screen_ = true;
    copies_ = at.copies;
    if (scripted_) return;
    pacer_.copied(Clock::now());
    draw(screen, false);
    zrv_page_copied(static_cast<double>(copies_));
}

void WebHost::screen_changed(const pc::ScreenView& screen) {
    screen_ = screen;
    have_screen_ = true;
}

void WebHost::finished(const pc::ScreenView& screen) {
    if (!notice_shown_) draw(screen, true);
    zrv_page_copied(static_cast<double>(copies_));
}

host::Host::NoticeEnd WebHost::show_notice(const pc::ScreenView& screen, const std::string&, milliseconds) {
    // A wait shows the same notice again and again: it is drawn when it comes, or changes.
    if (!notice_shown_ || screen.version != drawn_version_) draw(screen, true);
    notice_shown_ = true;
    emscripten_sleep(0);
    if (close_wait_) return NoticeEnd::closed;
    // Keys pressed meanwhile belong to no program: the notice takes them.
    if (!keys_.has_bytes()) return NoticeEnd::time;
    struct Discard final : pc::KeySink {
        void key_byte(uint8_t) override {}
    } nobody;
    keys_.hand_in(nobody);
    return NoticeEnd::key;
}

void WebHost::show_paused(bool paused) {
    presenter_.set_paused(paused);
    if (have_screen_) draw(screen_, true);
}

void page_stderr(const std::string& line) { zrv_page_stderr(line.c_str()); }

void WebHost::diagnostic(const std::string& line) { page_stderr(line); }

int WebHost::key(const char* code, bool down, bool repeat, bool alt) {
    const host::SetOneKey key = key_for_browser_code(code);
    if (key.make == 0) return 0;
    if (!down) {
        keys_.up(key);
        return 1;
    }
    switch (keys_.down(key, alt, repeat)) {
    case host::KeyFeed::Hotkey::fullscreen: return 2;
    case host::KeyFeed::Hotkey::overlay: set_labels(!labels()); return 1;
    default: return 1;
    }
}

}  // namespace web
