// Runs orvanta-probe as a user does, for the tool tests: the arguments through the shell, an
// optional request on standard input, standard output and standard error caught in files.
// Each test writes into files named after itself, as ctest runs the tests side by side.
// Needs ORVANTA_PROBE_TOOL (the probe's path) defined by the build; header-only, test use only.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace orvanta::probe_testing {

struct ToolRun {
  int status = -1;  // exit status, -1 when the probe did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// The whole file, empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// `dir`/<suite>.<test><suffix>, the folder made if need be; names of parameterised tests keep no '/'.
inline std::filesystem::path test_file(const std::filesystem::path& dir, const std::string& suffix) {
  std::filesystem::create_directories(dir);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string stem = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : stem) c = c == '/' ? '_' : c;
  return dir / (stem + suffix);
}

// The probe with `arguments` (already quoted for the shell), `input` on standard input (none:
// /dev/null); the files go to `dir`.
inline ToolRun run_probe(const std::filesystem::path& dir, const std::string& arguments,
                         const std::optional<std::string>& input = std::nullopt) {
  const std::filesystem::path in = test_file(dir, ".in"), out = test_file(dir, ".out"), err = test_file(dir, ".err");
  if (input) std::ofstream(in, std::ios::binary) << *input;
  const std::string from = input ? "'" + in.string() + "'" : std::string("/dev/null");
  const std::string command = std::string(ORVANTA_PROBE_TOOL) + " " + arguments + " < " + from + " > '" +
                              out.string() + "' 2> '" + err.string() + "'";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out), read_file(err)};
}

}  // namespace orvanta::probe_testing
