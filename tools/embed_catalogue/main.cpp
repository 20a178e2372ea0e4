// orvanta-embed WEB_MOBILE_DIR OUTPUT.cpp [CACHE_DIR]: writes the catalogue source for the shell.
#include <cstdio>
#include <fstream>

#include "tools/embed_catalogue/catalogue_builder.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: orvanta-embed WEB_MOBILE_DIR OUTPUT.cpp [CACHE_DIR]\n");
    return 2;
  }
  using namespace orvanta::catalogue_builder;
  auto files = read_tree(argv[1]);
  if (!files) {
    std::fprintf(stderr, "orvanta-embed: %s\n", files.message().c_str());
    return 1;
  }
  // Without a third argument the empty path turns the cache off, and every stream is encoded
  // afresh.
  auto source = catalogue_source(*files, argc == 4 ? argv[3] : "");
  if (!source) {
    std::fprintf(stderr, "orvanta-embed: %s\n", source.message().c_str());
    return 1;
  }
  // The source goes to a sibling file first, so a failed write leaves the previous output as it
  // was, and the rename stays within one folder.
  const std::string tmp = std::string(argv[2]) + ".tmp";
  {
    // The inner scope closes the stream, flushing what is buffered, before the file is renamed.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << *source;
    if (!out) {
      std::fprintf(stderr, "orvanta-embed: cannot write %s\n", tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "orvanta-embed: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
