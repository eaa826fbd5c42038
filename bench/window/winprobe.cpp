// An X11 client that starts a program, watches its window and reports what a
// player would feel: time to the first painted frame, memory, threads, CPU
// while nobody touches it, and the time from a press to the first changed
// pixel. bench/window/run.sh drives it for Keo Burst and a peer game.
//
//   kb-winprobe [--settle MS] [--cpu-seconds S] [--tap FX,FY] -- PROGRAM ARGS...
//
// --tap presses the left button at that fraction of the window's size
// (0.5,0.5 is the centre). One line of key=value pairs goes to stdout:
//   first_paint_ms rss_kb hwm_kb pss_kb threads cpu_pct tap_ms
// (a figure not measured is left out). Exit status 1 when the program showed
// no window.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

/// Side of the square watched for the press's first change, in pixels.
constexpr int kTapBox = 160;

double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

/// Reads one "Key:   value kB" line of /proc/PID/status-like files.
long ProcField(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() && line[key.size()] == ':')
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    }
    return -1;
}

/// User plus system CPU time of the whole process, in seconds.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::strtod(field.c_str(), nullptr);
        if (i == 15) stime = std::strtod(field.c_str(), nullptr);
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/// The viewable top-level window whose _NET_WM_PID is `pid`, or 0.
Window FindWindow(Display* d, pid_t pid) {
    Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
    if (pidAtom == None) return 0;
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.width > 32 && a.height > 32)
                found = children[i];
        }
        if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
}

/// Grabs a window's pixels (shared-memory grabs fail on GL windows under
/// Xvfb, so it is a plain XGetImage).
class Grabber {
public:
    Grabber(Display* d, Window w) : d_(d), w_(w) {}

    int width() const { return width_; }
    int height() const { return height_; }

    /// The pixels of the window's rectangle (x, y, w, h), clipped to the
    /// window (the whole window when w is 0), as 32-bit values row by row;
    /// false on failure.
    bool Grab(std::vector<std::uint32_t>& out, int x = 0, int y = 0, int w = 0, int h = 0) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d_, w_, &a)) return false;
        width_ = a.width;
        height_ = a.height;
        if (w <= 0) {
            x = y = 0;
            w = width_;
            h = height_;
        }
        const int x0 = std::max(0, x), y0 = std::max(0, y);
        w = std::min(width_, x + w) - x0;
        h = std::min(height_, y + h) - y0;
        if (w <= 0 || h <= 0) return false;
        XImage* img = XGetImage(d_, w_, x0, y0, w, h, AllPlanes, ZPixmap);
        if (!img) return false;
        out.resize(static_cast<std::size_t>(w) * h);
        for (int row = 0; row < h; ++row) {
            if (img->bits_per_pixel == 32) {
                std::memcpy(&out[static_cast<std::size_t>(row) * w], img->data + row * img->bytes_per_line, w * 4);
            } else {
                for (int col = 0; col < w; ++col)
                    out[static_cast<std::size_t>(row) * w + col] = XGetPixel(img, col, row);
            }
        }
        XDestroyImage(img);
        return true;
    }

private:
    Display* d_;
    Window w_;
    int width_ = 0;
    int height_ = 0;
};

/// A painted frame shows some variety; a window not drawn yet is one colour
/// (or two, a toolkit's bare background and border).
bool LooksPainted(const std::vector<std::uint32_t>& px) {
    std::unordered_set<std::uint32_t> colours;
    for (std::size_t i = 0; i < px.size(); i += 7) {
        colours.insert(px[i] & 0xffffffu);
        if (colours.size() >= 16) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    int settleMs = 1500;
    double cpuSeconds = 0;
    double tapX = -1, tapY = -1;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--settle" && i + 1 < argc) {
            settleMs = std::atoi(argv[++i]);
        } else if (a == "--cpu-seconds" && i + 1 < argc) {
            cpuSeconds = std::atof(argv[++i]);
        } else if (a == "--tap" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%lf,%lf", &tapX, &tapY) != 2) {
                std::fprintf(stderr, "kb-winprobe: --tap wants FX,FY, e.g. 0.5,0.5\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "kb-winprobe: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: kb-winprobe [--settle MS] [--cpu-seconds S] [--tap FX,FY] -- PROGRAM ARGS...\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "kb-winprobe: no X display (run under Xvfb)\n");
        return 2;
    }
    XSetErrorHandler(IgnoreXErrors);

    const auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        execvp(argv[i], argv + i);
        std::perror("kb-winprobe: exec");
        _exit(127);
    }
    std::unique_ptr<Grabber> grab;
    auto finish = [&](int code) {
        kill(-pid, SIGTERM);
        for (int k = 0; k < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        grab.reset();
        XCloseDisplay(d);
        return code;
    };

    // --- launch -> first painted frame
    Window w = 0;
    std::vector<std::uint32_t> px;
    double firstPaint = -1;
    while (MsSince(t0) < 20000) {
        if (!w) {
            w = FindWindow(d, pid);
            if (w) grab = std::make_unique<Grabber>(d, w);
        }
        if (grab) {
            if (!grab->Grab(px)) {
                // SDL may destroy its first window and open another (to
                // change the visual for OpenGL): look again.
                w = 0;
                grab.reset();
            } else if (LooksPainted(px)) {
                firstPaint = MsSince(t0);
                break;
            }
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) break;
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    if (firstPaint < 0) {
        std::fprintf(stderr, "kb-winprobe: %s showed no painted window\n", argv[i]);
        return finish(1);
    }
    std::printf("first_paint_ms=%.1f", firstPaint);
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));

    // --- CPU while nobody touches it
    const std::string proc = "/proc/" + std::to_string(pid);
    if (cpuSeconds > 0) {
        const double c0 = CpuSeconds(pid);
        const auto w0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(cpuSeconds));
        const double used = CpuSeconds(pid) - c0;
        std::printf(" cpu_pct=%.2f", 100 * used / (MsSince(w0) / 1000));
    }
    std::printf(" rss_kb=%ld hwm_kb=%ld pss_kb=%ld threads=%ld", ProcField(proc + "/status", "VmRSS"),
                ProcField(proc + "/status", "VmHWM"), ProcField(proc + "/smaps_rollup", "Pss"),
                ProcField(proc + "/status", "Threads"));

    // --- press -> first changed pixel
    if (tapX >= 0) {
        const int tx = static_cast<int>(tapX * grab->width()), ty = static_cast<int>(tapY * grab->height());
        int wx = 0, wy = 0;
        Window child;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), tx, ty, &wx, &wy, &child);
        // The watched box around the press: the same small grab for every
        // program, so that each look costs well under a millisecond.
        auto look = [&](std::vector<std::uint32_t>& out) {
            return grab->Grab(out, tx - kTapBox / 2, ty - kTapBox / 2, kTapBox, kTapBox);
        };
        XTestFakeMotionEvent(d, -1, wx, wy, CurrentTime);
        XSync(d, False);
        // Hover effects (if any) come and go before the baseline is taken.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<std::uint32_t> before, now;
        look(before);
        // A press is timed only on a window that stands still.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        look(now);
        if (now != before) {
            std::fprintf(stderr, "kb-winprobe: the window is not still before the press; not timed\n");
            std::printf("\n");
            return finish(0);
        }
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XSync(d, False);
        const auto pressed = Clock::now();
        double tap = -1;
        while (MsSince(pressed) < 2000) {
            if (look(now) && now != before) {
                tap = MsSince(pressed);
                break;
            }
        }
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
        if (tap >= 0) std::printf(" tap_ms=%.2f", tap);
    }
    std::printf("\n");
    std::fflush(stdout);
    return finish(0);
}
