// x11_region_watch WINDOW-ID X Y WIDTH HEIGHT MILLISECONDS: watches a small region of an X11
// window for MILLISECONDS and prints a line each time its pixels change, as fast as the X server
// answers (a screenshot of the whole window takes tens of milliseconds, longer than a frame; a
// label's few thousand pixels take well under one):
//   <milliseconds since the start> <hash of the pixels> <share of pixels of the panel colour> <mean colour>
// The panel colour is the on-screen panels' background, rgb(9, 43, 0), within 6 per channel; the
// mean colour is the region's mean red, green and blue as rrggbb in hexadecimal.
// Exit status 0 when the time is up; 2 for bad arguments, or without a display or the window.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

int channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  return static_cast<int>((pixel & mask) >> shift);
}

bool near(int value, int target) { return value >= target - 6 && value <= target + 6; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: x11_region_watch WINDOW-ID X Y WIDTH HEIGHT MILLISECONDS\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), width = std::atoi(argv[4]), height = std::atoi(argv[5]);
  const long duration = std::atol(argv[6]);
  if (width <= 0 || height <= 0 || duration <= 0) {
    std::fprintf(stderr, "x11_region_watch: the region and the time must be positive\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x11_region_watch: cannot open the display\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t last = 0;
  bool first = true;
  for (;;) {
    const long now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (now >= duration) break;
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) {
      std::fprintf(stderr, "x11_region_watch: cannot read the window's region\n");
      XCloseDisplay(display);
      return 2;
    }
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a over the pixels' colours
    int panel = 0;
    long sum[3] = {0, 0, 0};
    for (int j = 0; j < height; ++j) {
      for (int i = 0; i < width; ++i) {
        const unsigned long p = XGetPixel(image, i, j);
        const int r = channel(p, image->red_mask), g = channel(p, image->green_mask), b = channel(p, image->blue_mask);
        for (int c : {r, g, b}) hash = (hash ^ static_cast<std::uint64_t>(c)) * 1099511628211ull;
        sum[0] += r, sum[1] += g, sum[2] += b;
        if (near(r, 9) && near(g, 43) && near(b, 0)) ++panel;
      }
    }
    XDestroyImage(image);
    if (first || hash != last) {
      const long n = static_cast<long>(width) * height;
      std::printf("%ld %016llx %.3f %02lx%02lx%02lx\n", now, static_cast<unsigned long long>(hash),
                  static_cast<double>(panel) / (width * height), sum[0] / n, sum[1] / n, sum[2] / n);
      std::fflush(stdout);
      first = false;
      last = hash;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  XCloseDisplay(display);
  return 0;
}
