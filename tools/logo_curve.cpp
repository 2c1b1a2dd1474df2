// Makes the curve of the start-up picture, "logo.atr": a trajectory of the Lorenz
// system (sigma 10, rho 28, beta 8/3) integrated with the classical Runge-Kutta
// method and projected onto its x-z plane, scaled into the picture's free area.
// With a second file name it also draws the program icon from the same curve.
//
//   logo_curve logo.atr [zorvek.png]
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct State {
  double x, y, z;
};

// The Lorenz field at s.
State lorenz(const State& s) {
  constexpr double sigma = 10.0, rho = 28.0, beta = 8.0 / 3.0;
  return {sigma * (s.y - s.x), s.x * (rho - s.z) - s.y, s.x * s.y - beta * s.z};
}

State add(const State& a, const State& b, double h) {
  return {a.x + h * b.x, a.y + h * b.y, a.z + h * b.z};
}

// One classical fourth-order Runge-Kutta step of size h.
State rk4_step(const State& s, double h) {
  const State k1 = lorenz(s);
  const State k2 = lorenz(add(s, k1, h / 2));
  const State k3 = lorenz(add(s, k2, h / 2));
  const State k4 = lorenz(add(s, k3, h));
  return {s.x + h / 6 * (k1.x + 2 * k2.x + 2 * k3.x + k4.x),
          s.y + h / 6 * (k1.y + 2 * k2.y + 2 * k3.y + k4.y),
          s.z + h / 6 * (k1.z + 2 * k2.z + 2 * k3.z + k4.z)};
}

struct Point {
  int x, y;
};

// The trajectory after its transient, every `every`-th step, projected on x-z.
std::vector<State> trajectory(int steps, int every) {
  constexpr double h = 0.005;
  State s{1.0, 1.0, 1.0};
  for (int i = 0; i < 2000; ++i) s = rk4_step(s, h);  // settle onto the attractor
  std::vector<State> out;
  for (int i = 0; i < steps; ++i) {
    s = rk4_step(s, h);
    if (i % every == 0) out.push_back(s);
  }
  return out;
}

// Scales the x-z projection into a width-by-height box, y upwards, keeping the
// aspect; consecutive equal points are dropped.
std::vector<Point> fit(const std::vector<State>& path, int width, int height) {
  double x0 = path[0].x, x1 = x0, z0 = path[0].z, z1 = z0;
  for (const State& s : path) {
    x0 = std::min(x0, s.x), x1 = std::max(x1, s.x);
    z0 = std::min(z0, s.z), z1 = std::max(z1, s.z);
  }
  const double scale = std::min(width / (x1 - x0), height / (z1 - z0));
  const double left = (width - scale * (x1 - x0)) / 2;
  std::vector<Point> out;
  for (const State& s : path) {
    const Point p{static_cast<int>(std::lround(left + scale * (s.x - x0))),
                  static_cast<int>(std::lround(scale * (s.z - z0)))};
    if (out.empty() || out.back().x != p.x || out.back().y != p.y) out.push_back(p);
  }
  return out;
}

// ---- A small PNG writer: stored (uncompressed) deflate blocks need no library ----

std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0) {
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& png, const char* type,
           const std::vector<std::uint8_t>& data) {
  put32(png, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  put32(png, crc32(body.data(), body.size()));
}

std::vector<std::uint8_t> zlib_stored(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> z = {0x78, 0x01};
  std::size_t pos = 0;
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    z.push_back(pos + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<std::uint8_t>(n & 0xFF));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n & 0xFF));
    z.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
    z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
    pos += n;
  } while (pos < raw.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
  put32(z, (b << 16) | a);
  return z;
}

using Rgb = std::array<std::uint8_t, 3>;

struct Image {
  int size;
  std::vector<Rgb> px;
  void plot(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < size && y < size) px[y * size + x] = c;
  }
  void line(Point a, Point b, Rgb c) {
    const int n = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    for (int i = 0; i <= n; ++i) {
      const double t = n == 0 ? 0.0 : static_cast<double>(i) / n;
      plot(static_cast<int>(std::lround(a.x + t * (b.x - a.x))),
           static_cast<int>(std::lround(a.y + t * (b.y - a.y))), c);
    }
  }
};

bool write_png(const std::string& name, const Image& img) {
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < img.size; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < img.size; ++x)
      for (std::uint8_t c : img.px[y * img.size + x]) raw.push_back(c);
  }
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> header;
  put32(header, static_cast<std::uint32_t>(img.size));
  put32(header, static_cast<std::uint32_t>(img.size));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", zlib_stored(raw));
  chunk(png, "IEND", {});
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

// The icon: the curve in grey on black with a yellow border, 64 by 64 pixels.
Image draw_icon(const std::vector<State>& path) {
  Image img{64, std::vector<Rgb>(64 * 64, Rgb{0, 0, 0})};
  const std::vector<Point> pts = fit(path, 54, 54);
  for (std::size_t i = 1; i < pts.size(); ++i)
    img.line({pts[i - 1].x + 5, 59 - pts[i - 1].y}, {pts[i].x + 5, 59 - pts[i].y}, {192, 192, 192});
  for (int i = 0; i < 64; ++i) {
    img.plot(i, 0, {255, 255, 0}), img.plot(i, 63, {255, 255, 0});
    img.plot(0, i, {255, 255, 0}), img.plot(63, i, {255, 255, 0});
  }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: logo_curve logo.atr [icon.png]\n");
    return 2;
  }
  const std::vector<State> path = trajectory(6000, 2);
  // The picture leaves 400 by 290 pixels above the origin (80, 398) for the curve.
  const std::vector<Point> points = fit(path, 400, 290);
  std::ofstream out(argv[1], std::ios::binary);
  for (const Point& p : points) out << p.x << '\t' << p.y << "\r\n";
  if (!out) {
    std::fprintf(stderr, "logo_curve: cannot write %s\n", argv[1]);
    return 1;
  }
  if (argc == 3 && !write_png(argv[2], draw_icon(path))) {
    std::fprintf(stderr, "logo_curve: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
