// Inputs that once made a record-file fuzz target fail, kept in tests/files/fuzz_inputs/
// <target>/ and run through that target's own entry, so that every build checks them again.
// Each input runs in a child process: the entry aborts at a failed check, and its set-up
// (memory, console, handlers) stays its own.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fuzzinputs {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

inline std::vector<std::filesystem::path> Inputs(const std::string& target) {
  std::vector<std::filesystem::path> out;
  const std::filesystem::path dir =
      std::filesystem::path(VB_SOURCE_DIR) / "tests" / "files" / "fuzz_inputs" / target;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The exit status of the entry run on the file's bytes in a child; -1 when it died of a
// signal (a failed check aborts).
inline int RunInChild(Entry entry, const std::filesystem::path& input) {
  std::ifstream in(input, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every input of the target passes its entry.
inline void ExpectAllPass(Entry entry, const std::string& target) {
  const std::vector<std::filesystem::path> inputs = Inputs(target);
  EXPECT_FALSE(inputs.empty());
  for (const auto& input : inputs)
    EXPECT_EQ(RunInChild(entry, input), 0) << input.filename().string();
}

}  // namespace fuzzinputs
