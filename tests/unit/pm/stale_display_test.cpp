// A DISPLAY naming an X server that is not there: the program ends at once with 78 and one
// line naming the variable, instead of running where nobody sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

TEST(StaleDisplay, EndsWith78AndOneLineNamingTheVariable) {
    // Display 87 has no socket here; a machine that serves one cannot run this test.
    if (fs::exists("/tmp/.X11-unix/X87")) GTEST_SKIP() << "an X server answers on display :87";
    // A folder of its own: two test runs side by side must not take each other's output away.
    std::string pattern = (fs::temp_directory_path() / "kv-stale-display-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::string cmd = "env -u WAYLAND_DISPLAY -u OS2_DISPLAY -u OS2_INPUT -u SDL_VIDEODRIVER "
                            "DISPLAY=:87 timeout 30 '" +
                            (fs::path(KV_BINARY_DIR) / "pmdemo").string() + "' >/dev/null 2>'" +
                            (dir / "err").string() + "'";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(cmd.c_str());
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    std::ifstream in(dir / "err");
    std::stringstream err;
    err << in.rdbuf();
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 78) << err.str();
    EXPECT_LT(seconds, 25) << "the timeout ended it, not the program";
    const std::string text = err.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("\":87\""), std::string::npos) << text;
    EXPECT_NE(text.find("DISPLAY"), std::string::npos) << text;
}

} // namespace
