#pragma once
// Renders an SVG text with rsvg-convert, as a user's viewer would, to show
// that what the exporter writes is a picture and not only well-formed XML.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tavrendol::export_::svg::testing {

inline bool have_rsvg() { return std::system("command -v rsvg-convert >/dev/null 2>&1") == 0; }

// The PNG rsvg-convert makes of the text at the given width; empty when it
// fails.
inline std::string rasterise(const std::string& svg, int width) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("svg_rsvg_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path in = dir / "in.svg";
  const std::filesystem::path out = dir / "out.png";
  std::ofstream(in, std::ios::binary) << svg;
  const std::string command = "rsvg-convert -w " + std::to_string(width) + " -o '" + out.string() + "' '" +
                              in.string() + "' 2>'" + (dir / "err.txt").string() + "'";
  std::string png;
  if (std::system(command.c_str()) == 0) {
    std::ifstream file(out, std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(file), {});
  } else {
    std::ifstream err(dir / "err.txt");
    ADD_FAILURE() << "rsvg-convert failed: " << std::string(std::istreambuf_iterator<char>(err), {});
  }
  std::filesystem::remove_all(dir);
  return png;
}

inline bool is_png(const std::string& bytes) { return bytes.starts_with("\x89PNG\r\n\x1a\n"); }

}  // namespace tavrendol::export_::svg::testing
