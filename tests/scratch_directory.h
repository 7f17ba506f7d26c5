// A directory of its own for a test that works with real files, removed
// afterwards with everything in it.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace greetpad::testing {

struct Scratch {
  std::string path;
  Scratch() {
    char pattern[] = "/tmp/greetpad-test-XXXXXX";
    path = mkdtemp(pattern);
    chmod(path.c_str(), 0755);
  }
  ~Scratch() {
    chmod(path.c_str(), 0755);
    std::filesystem::remove_all(path);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // Mode 0644 whatever the umask: the checker and the programs refuse
  // settings and data that others could write.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path + "/" + name, std::ios::binary) << bytes;
    chmod((path + "/" + name).c_str(), 0644);
    return path + "/" + name;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::size_t Entries() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path), {}));
  }
};

}  // namespace greetpad::testing
