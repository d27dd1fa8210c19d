#pragma once
// Runs the built game the way a player or a designer does: as a process, in a virtual X server
// when a window is wanted, with input sent through xdotool and pictures and sound read back from
// what the server and SDL's disk audio driver write. Header-only; test targets define
// CROWDBUS_BINARY and CROWDBUS_ASSETS_DIR.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace gametest {

namespace fs = std::filesystem;

struct Result {
    int exitCode = -1;  // -1 when it did not exit normally
    int signal = 0;     // the signal that ended it, if one did
    bool timedOut = false;
    std::string out, err;
};

// "NAME=value" entries added to (or replacing in) the test's own environment.
using Env = std::vector<std::string>;

inline std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline fs::path FreshDir(const std::string& name) {
    static int counter = 0;
    const fs::path dir = fs::temp_directory_path() / ("crowdbus-e2e-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(counter++) + "-" + name);
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir;
}

inline bool WaitFor(const std::function<bool()>& condition, double timeoutSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (true) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

inline bool WaitForText(const fs::path& file, const std::string& needle, double timeoutSeconds) {
    return WaitFor([&] { return ReadText(file).find(needle) != std::string::npos; }, timeoutSeconds);
}

namespace detail {

// Sends WM_DELETE_WINDOW to the window, as a window manager's close button does (tests/e2e/XClose.cpp,
// kept apart so X11's macros stay out of the tests).
void SendDeleteWindow(const std::string& display, unsigned long window);

inline std::vector<std::string> MergedEnvironment(const Env& extra) {
    std::vector<std::string> merged;
    for (char** e = environ; *e != nullptr; ++e) merged.emplace_back(*e);
    for (const std::string& entry : extra) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        merged.erase(std::remove_if(merged.begin(), merged.end(),
                                    [&](const std::string& e) { return e.rfind(name, 0) == 0; }),
                     merged.end());
        merged.push_back(entry);
    }
    return merged;
}

inline std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts `argv` with its standard output and error going to files; returns the pid (-1 on failure).
inline pid_t Spawn(std::vector<std::string> argv, const Env& env, const fs::path& outFile,
                   const fs::path& errFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> envStrings = MergedEnvironment(env);
    std::vector<char*> args = Pointers(argv), envp = Pointers(envStrings);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

inline std::vector<std::string> GameArgv(const std::vector<std::string>& args) {
    std::vector<std::string> argv{CROWDBUS_BINARY};
    const bool hasAssets = std::any_of(args.begin(), args.end(), [](const std::string& a) {
        return a == "--assets" || a.rfind("--assets=", 0) == 0;
    });
    if (!hasAssets) {
        argv.emplace_back("--assets");
        argv.emplace_back(CROWDBUS_ASSETS_DIR);
    }
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// Runs a helper program (xdotool and the like) to its end; its standard output.
inline std::string Capture(const std::vector<std::string>& argv, const Env& env, int* exitCode = nullptr) {
    static int counter = 0;
    const fs::path out = fs::temp_directory_path() /
                         ("crowdbus-e2e-cmd-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    const pid_t pid = Spawn(argv, env, out, "/dev/null");
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    if (exitCode != nullptr) *exitCode = pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::string text = ReadText(out);
    std::error_code ec;
    fs::remove(out, ec);
    return text;
}

}  // namespace detail

// The game started in the background; killed at destruction if it still runs.
class GameProcess {
public:
    explicit GameProcess(const std::vector<std::string>& args, const Env& env = {})
        : outFile_(FreshDir("out") / "stdout"), errFile_(outFile_.parent_path() / "stderr") {
        pid_ = detail::Spawn(detail::GameArgv(args), env, outFile_, errFile_);
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    ~GameProcess() {
        if (Running()) {
            ::kill(pid_, SIGKILL);
            Reap(true);
        }
        std::error_code ec;
        fs::remove_all(outFile_.parent_path(), ec);
    }

    pid_t Pid() const { return pid_; }
    bool Running() { return pid_ > 0 && !finished_ && !Reap(false); }

    Result Wait(double timeoutSeconds) {
        if (pid_ <= 0) return result_;
        if (!WaitFor([&] { return !Running(); }, timeoutSeconds)) {
            ::kill(pid_, SIGKILL);
            Reap(true);
            result_.timedOut = true;
        }
        result_.out = ReadText(outFile_);
        result_.err = ReadText(errFile_);
        return result_;
    }

    Result Stop(int signal = SIGTERM, double timeoutSeconds = 10) {
        if (Running()) ::kill(pid_, signal);
        return Wait(timeoutSeconds);
    }

    // What it has written so far.
    std::string Out() const { return ReadText(outFile_); }
    std::string Err() const { return ReadText(errFile_); }

private:
    // True once the process has ended (its status is kept).
    bool Reap(bool block) {
        if (finished_) return true;
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
        if (done != pid_) return false;
        finished_ = true;
        if (WIFEXITED(status)) result_.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
        return true;
    }

    fs::path outFile_, errFile_;
    pid_t pid_ = -1;
    bool finished_ = false;
    Result result_;
};

// Runs the built game to its end (SIGKILL at the timeout).
inline Result RunGame(const std::vector<std::string>& args, const Env& env = {},
                      double timeoutSeconds = 300) {
    GameProcess game(args, env);
    return game.Wait(timeoutSeconds);
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// RGBA rows from the top.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool Empty() const { return width <= 0 || height <= 0; }
    Rgb At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    Image Crop(int x0, int y0, int w, int h) const {
        Image out;
        x0 = std::clamp(x0, 0, width);
        y0 = std::clamp(y0, 0, height);
        out.width = std::clamp(w, 0, width - x0);
        out.height = std::clamp(h, 0, height - y0);
        out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
        for (int y = 0; y < out.height; ++y)
            std::memcpy(&out.rgba[static_cast<std::size_t>(y) * out.width * 4],
                        &rgba[(static_cast<std::size_t>(y0 + y) * width + x0) * 4],
                        static_cast<std::size_t>(out.width) * 4);
        return out;
    }
};

inline Image LoadPng(const fs::path& file) {
    Image image;
    int channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &image.width, &image.height, &channels, 4);
    if (pixels == nullptr) return {};
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(image.width) * image.height * 4);
    stbi_image_free(pixels);
    return image;
}

inline bool SavePng(const fs::path& file, const Image& image) {
    if (image.Empty()) return false;
    return stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) !=
           0;
}

// Where tests leave their pictures: a folder in the build tree, never the source tree.
inline std::string ArtefactPath(const std::string& name) {
    const fs::path dir = fs::path(CROWDBUS_BINARY).parent_path() / "test-artefacts";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return (dir / name).string();
}

// Xvfb on a free display number, with its frame buffer in a file so pictures can be read back;
// no window manager, as on a bare kiosk. Killed at destruction.
class VirtualDisplay {
public:
    explicit VirtualDisplay(int width = 1200, int height = 1000) : fbDir_(FreshDir("xvfb")) {
        int fds[2];
        if (::pipe(fds) != 0) {
            error_ = "no pipe";
            return;
        }
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::vector<std::string> argv{"Xvfb",    "-displayfd", std::to_string(fds[1]), "-screen",   "0",
                                      screen,    "-fbdir",     fbDir_.string(),        "-nolisten", "tcp",
                                      "-noreset"};
        std::vector<char*> args = detail::Pointers(argv);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, (fbDir_ / "xvfb.log").c_str(), O_WRONLY | O_CREAT,
                                         0644);
        const int rc = posix_spawnp(&xvfb_, "Xvfb", &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            xvfb_ = -1;
            error_ = "Xvfb could not be started (is it installed?)";
            return;
        }
        // Xvfb writes its display number once it accepts connections.
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) {
            error_ = "Xvfb did not start: " + ReadText(fbDir_ / "xvfb.log");
            return;
        }
        name_ = ":" + number;
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() {
        if (xvfb_ > 0) {
            ::kill(xvfb_, SIGTERM);
            ::waitpid(xvfb_, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(fbDir_, ec);
    }

    bool Ok() const { return !name_.empty(); }
    const std::string& Error() const { return error_; }
    const std::string& Name() const { return name_; }
    Env GameEnv() const { return {"DISPLAY=" + name_, "SDL_VIDEODRIVER=x11"}; }

    // Finds the game's mapped window, gives it the input focus and reads its place.
    bool WaitForWindow(pid_t pid, double timeoutSeconds = 20) {
        const bool found = WaitFor(
            [&] {
                std::istringstream ids(Xdo({"search", "--onlyvisible", "--pid", std::to_string(pid)}));
                return static_cast<bool>(ids >> window_);
            },
            timeoutSeconds);
        if (!found) return false;
        Xdo({"windowfocus", window_});
        return RefreshGeometry();
    }

    // Reads the window's place and size again (after a resize or fullscreen switch).
    bool RefreshGeometry() {
        std::istringstream lines(Xdo({"getwindowgeometry", "--shell", window_}));
        for (std::string line; std::getline(lines, line);) {
            const std::size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq);
            const int value = std::atoi(line.c_str() + eq + 1);
            if (key == "X") x_ = value;
            if (key == "Y") y_ = value;
            if (key == "WIDTH") w_ = value;
            if (key == "HEIGHT") h_ = value;
        }
        return w_ > 0 && h_ > 0;
    }

    void Key(const std::string& keysym) { Xdo({"key", keysym}); }
    void KeyDown(const std::string& keysym) { Xdo({"keydown", keysym}); }
    void KeyUp(const std::string& keysym) { Xdo({"keyup", keysym}); }

    // Window-relative coordinates in the window's pixels.
    void MoveTo(int x, int y) {
        Xdo({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
    }
    void Press(int x, int y) {
        MoveTo(x, y);
        Xdo({"mousedown", "1"});
    }
    void Release(int x, int y) {
        MoveTo(x, y);
        Xdo({"mouseup", "1"});
    }
    void Click(int x, int y) {
        Press(x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        Release(x, y);
    }
    void Drag(int x0, int y0, int x1, int y1, int steps = 12, double seconds = 0.3) {
        Press(x0, y0);
        const auto pause = std::chrono::duration<double>(seconds / std::max(steps, 1));
        for (int i = 1; i <= steps; ++i) {
            std::this_thread::sleep_for(pause);
            MoveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        }
        Release(x1, y1);
    }

    // What a window manager's close button sends.
    void CloseWindow() { detail::SendDeleteWindow(name_, std::stoul(window_)); }

    // The whole screen as the server holds it (its frame buffer file, in XWD form).
    Image Screen() const { return ReadXwd(fbDir_ / "Xvfb_screen0"); }
    Image WindowShot() const { return Screen().Crop(x_, y_, w_, h_); }

    int WindowX() const { return x_; }
    int WindowY() const { return y_; }
    int WindowWidth() const { return w_; }
    int WindowHeight() const { return h_; }

private:
    std::string Xdo(std::vector<std::string> args) const {
        args.insert(args.begin(), "xdotool");
        return detail::Capture(args, {"DISPLAY=" + name_});
    }

    static std::uint32_t Big32(const unsigned char* p) {
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    }

    // A 24-bit TrueColor XWD dump: a big-endian header, the window name, the colour map, then
    // 32-bit pixels in the server's byte order.
    static Image ReadXwd(const fs::path& file) {
        const std::string data = ReadText(file);
        if (data.size() < 100) return {};
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
        const std::uint32_t headerSize = Big32(bytes), width = Big32(bytes + 16), height = Big32(bytes + 20);
        const std::uint32_t byteOrder = Big32(bytes + 28), bitsPerPixel = Big32(bytes + 44);
        const std::uint32_t bytesPerLine = Big32(bytes + 48), colours = Big32(bytes + 76);
        const std::size_t start = headerSize + static_cast<std::size_t>(colours) * 12;
        if (bitsPerPixel != 32 || data.size() < start + static_cast<std::size_t>(bytesPerLine) * height)
            return {};
        Image image;
        image.width = static_cast<int>(width);
        image.height = static_cast<int>(height);
        image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) {
                const unsigned char* p = bytes + start + static_cast<std::size_t>(y) * bytesPerLine + x * 4;
                const std::uint32_t v = byteOrder == 0 ? (p[0] | (p[1] << 8) | (p[2] << 16))
                                                       : ((p[1] << 16) | (p[2] << 8) | p[3]);
                std::uint8_t* o = &image.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                o[0] = static_cast<std::uint8_t>(v >> 16);
                o[1] = static_cast<std::uint8_t>(v >> 8);
                o[2] = static_cast<std::uint8_t>(v);
                o[3] = 255;
            }
        return image;
    }

    fs::path fbDir_;
    pid_t xvfb_ = -1;
    std::string name_, error_, window_;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

// SDL's disk audio driver writes what the mixer plays to a file, in real time.
inline Env DiskAudioEnv(const fs::path& file) {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + file.string()};
}

// Signed 16-bit samples, interleaved as the mixer opened the device.
inline std::vector<std::int16_t> ReadSamples(const fs::path& file) {
    const std::string data = ReadText(file);
    std::vector<std::int16_t> samples(data.size() / 2);
    std::memcpy(samples.data(), data.data(), samples.size() * 2);
    return samples;
}

inline double Rms(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end) {
    end = std::min(end, samples.size());
    if (begin >= end) return 0.0;
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

}  // namespace gametest
