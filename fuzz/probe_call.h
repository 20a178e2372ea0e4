// Calls orvanta-probe as a user does, inside the fuzz target's process: its main() (built here
// under another name, fuzz/CMakeLists.txt) with the given arguments, the request as standard
// input, and standard output and error caught. The one place that knows the probe's entry point,
// so that the targets move with it.
#pragma once

#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

int orvanta_probe_main(int argc, char** argv);  // tools/probe/main.cpp's main()

namespace orvanta::fuzz {

struct ProbeAnswer {
  int status = 0;
  std::string out, err;
};

// Runs `orvanta-probe <args...> < request`.
inline ProbeAnswer call_probe(std::initializer_list<std::string_view> args, std::string_view request) {
  std::vector<std::string> words{"orvanta-probe"};
  for (std::string_view a : args) words.emplace_back(a);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  std::istringstream in{std::string(request)};
  std::ostringstream out, err;
  std::streambuf* const old_in = std::cin.rdbuf(in.rdbuf());
  std::streambuf* const old_out = std::cout.rdbuf(out.rdbuf());
  std::streambuf* const old_err = std::cerr.rdbuf(err.rdbuf());
  ProbeAnswer answer;
  answer.status = orvanta_probe_main(static_cast<int>(words.size()), argv.data());
  std::cin.rdbuf(old_in);
  std::cout.rdbuf(old_out);
  std::cerr.rdbuf(old_err);
  std::cin.clear();
  answer.out = out.str();
  answer.err = err.str();
  return answer;
}

}  // namespace orvanta::fuzz
