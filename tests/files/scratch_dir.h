// A fresh directory per test, removed afterwards, with helpers to put and take file contents.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace testing_files {

// A host path written the DOS way.
inline std::string Backslashed(std::string s) {
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  return s;
}

class ScratchDir {
 public:
  ScratchDir() {
    // Short names: DOS paths are cut at 80 characters, so a long temporary directory (TMPDIR)
    // gives way to the system's own.
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (base.string().size() > kLongestBase) base = "/tmp";
    std::random_device rd;
    char name[16];
    do {
      std::snprintf(name, sizeof name, "vb-%08x", static_cast<unsigned>(rd()));
      path_ = base / name;
    } while (!std::filesystem::create_directory(path_));
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  void Put(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  std::string Take(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Has(const std::string& name) const { return std::filesystem::exists(path_ / name); }

 private:
  // Room for a test's own names below the directory within the 80 characters.
  static constexpr std::size_t kLongestBase = 24;
  std::filesystem::path path_;
};

}  // namespace testing_files
