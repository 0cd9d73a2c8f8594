// Test support: runs one of the node scripts kept beside this file on a JSON
// request and returns its JSON answer. The runtime's TextDecoder serves as
// the second opinion for the decoder tests.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace tevrak::platform::testing {

class NodeOracle {
 public:
  // Why the oracle cannot run here, or nullopt when it can.
  static std::optional<std::string> unavailableReason() {
    if (std::getenv("TEVRAK_SOURCE_DIR") == nullptr) return "TEVRAK_SOURCE_DIR is not set (run the test through ctest)";
    if (std::system("node --version > /dev/null 2>&1") != 0) return "node is not installed";
    return std::nullopt;
  }

  // Runs src/platform/testdata/<script> with the request in a file and reads
  // the answer it writes. Throws std::runtime_error when the script fails.
  static nlohmann::json run(const std::string& script, const nlohmann::json& request) {
    const std::filesystem::path folder =
        std::filesystem::path(std::getenv("TEVRAK_SOURCE_DIR")) / "src/platform/testdata";
    const TemporaryFile input("in");
    const TemporaryFile output("out");
    std::ofstream(input.path()) << request.dump();
    const std::string command =
        "node " + quoted(folder / script) + " " + quoted(input.path()) + " " + quoted(output.path());
    if (std::system(command.c_str()) != 0) throw std::runtime_error("oracle failed: " + command);
    std::ifstream answer(output.path());
    return nlohmann::json::parse(answer);
  }

 private:
  class TemporaryFile {
   public:
    explicit TemporaryFile(const std::string& role) {
      static std::atomic<int> counter{0};
      path_ = std::filesystem::temp_directory_path() /
              ("tevrak-oracle-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + role + ".json");
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
      std::error_code ignored;
      std::filesystem::remove(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

   private:
    std::filesystem::path path_;
  };

  static std::string quoted(const std::filesystem::path& path) {
    std::string result = "'";
    for (char c : path.string()) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
  }
};

}  // namespace tevrak::platform::testing
