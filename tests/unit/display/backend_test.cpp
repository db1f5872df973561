#include "display/backend.h"

#include "virtual_x_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <SDL.h>

using namespace display;

namespace {

// Sets or clears environment variables for one test, restoring them afterwards.
class EnvGuard {
public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Backend, ChoosesByEnvironment) {
    struct Case {
        const char* os2Display;
        const char* display;
        const char* wayland;
        BackendKind kind;
        bool error;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, BackendKind::Headless, false},
        {nullptr, ":0", nullptr, BackendKind::Sdl, false},
        {nullptr, nullptr, "wayland-0", BackendKind::Sdl, false},
        {"headless", ":0", nullptr, BackendKind::Headless, false},
        {"sdl", nullptr, nullptr, BackendKind::Sdl, false},
        {"vga", ":0", nullptr, BackendKind::Headless, true},
    };
    for (const Case& c : cases) {
        EnvGuard env;
        env.Set("OS2_DISPLAY", c.os2Display);
        env.Set("DISPLAY", c.display);
        env.Set("WAYLAND_DISPLAY", c.wayland);
        std::string error;
        EXPECT_EQ(ChooseBackendKind(error), c.kind);
        EXPECT_EQ(!error.empty(), c.error) << error;
    }
}

TEST(Backend, HeadlessWakesFromAnotherThreadAndDeliversPostedEvents) {
    auto backend = CreateHeadlessBackend(640, 480);
    ASSERT_TRUE(backend);
    EXPECT_FALSE(backend->Interactive());
    InputEvent ev;
    EXPECT_FALSE(backend->WaitEvent(ev, 0));
    // Without the wake-up this wait would never end.
    std::thread waker([&] { backend->Wake(); });
    EXPECT_FALSE(backend->WaitEvent(ev, -1));
    waker.join();

    InputEvent click;
    click.kind = InputEvent::MouseDown;
    click.pos = {12, 34};
    click.button = 1;
    std::thread poster([&] { backend->PostEvent(click); });
    ASSERT_TRUE(backend->WaitEvent(ev, -1));
    poster.join();
    EXPECT_EQ(ev.kind, InputEvent::MouseDown);
    EXPECT_EQ(ev.pos, (Point{12, 34}));
    // A wake-up given while nobody waits is kept for the next wait.
    backend->Wake();
    EXPECT_FALSE(backend->WaitEvent(ev, -1));
}

// Runs only inside xvfb-run, started by the test below: a real window, real SDL events.
TEST(SdlBackendInXvfb, DISABLED_PresentsAndTranslatesInput) {
    std::string error;
    const int w = 320, h = 200;
    auto backend = CreateSdlBackend(w, h, error);
    if (!backend) {
        std::printf("SDL-UNAVAILABLE: %s\n", error.c_str());
        std::exit(77);
    }
    EXPECT_TRUE(backend->Interactive());
    Framebuffer fb(w, h, 0x336699);
    fb.SetPixel(0, h - 1, 0xFF0000); // top left in PM terms
    backend->Present(fb, {});
    // What the window shows: PM's top row is the window's top row.
    SDL_Renderer* renderer = SDL_GetRenderer(SDL_GetWindowFromID(1));
    ASSERT_NE(renderer, nullptr);
    Uint32 shown[2] = {};
    SDL_Rect topLeft{0, 0, 2, 1};
    ASSERT_EQ(SDL_RenderReadPixels(renderer, &topLeft, SDL_PIXELFORMAT_RGB888, shown, 8), 0);
    EXPECT_EQ(shown[0] & 0xFFFFFF, 0xFF0000u);

    // The 800x600 screen holds the desktop twice over, so the window is scaled by 2; a click
    // near the window's top left arrives unscaled near the top of the PM screen.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    e.button.x = 10;
    e.button.y = 14;
    e.button.windowID = 1;
    SDL_PushEvent(&e);
    InputEvent ev;
    bool got = false;
    for (int i = 0; i < 50 && !got; ++i) // skip what the window system sends on its own
        got = backend->WaitEvent(ev, 200) && ev.kind == InputEvent::MouseDown;
    ASSERT_TRUE(got);
    EXPECT_EQ(ev.button, 1);
    EXPECT_EQ(ev.pos, (Point{5, h - 1 - 7}));

    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&e);
    got = false;
    for (int i = 0; i < 50 && !got; ++i)
        got = backend->WaitEvent(ev, 200) && ev.kind == InputEvent::KeyDown;
    ASSERT_TRUE(got);
    EXPECT_EQ(ev.key, VkNewline);

    std::thread waker([&] { backend->Wake(); });
    while (backend->WaitEvent(ev, -1)) {
    }
    waker.join();
}

TEST(SdlBackend, OpensAWindowUnderXvfb) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string out = std::string(KV_BINARY_DIR) + "/display_sdl_child.log";
    // The window system libraries SDL loads (D-Bus, Mesa) keep allocations for the life of
    // the process, so leak checking is off in the child; sanitizers otherwise stay on.
    std::string cmd = "LSAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 " +
                      kvtest::VirtualXServer(800, 600) + "'" + self +
                      "' --gtest_also_run_disabled_tests --gtest_filter=SdlBackendInXvfb.* >'" +
                      out + "' 2>&1";
    int status = std::system(cmd.c_str());
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::string log;
    if (FILE* f = std::fopen(out.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            log.append(buf, n);
        std::fclose(f);
    }
    // With xvfb-run there, a window that does not open is the fault this test is for.
    EXPECT_EQ(log.find("SDL-UNAVAILABLE"), std::string::npos)
        << "the SDL backend cannot open a window under xvfb: " << log;
    EXPECT_EQ(code, 0) << log;
    EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
}

} // namespace
