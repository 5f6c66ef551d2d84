/*
 * Gives a test a folder of its own, so that tests running side by side do not meet in one path.
 */
#pragma once

#include <filesystem>
#include <random>
#include <string>

// A fresh folder under the system's temporary directory, removed with the object.
class TempDir {
public:
  TempDir() {
    std::random_device rd;
    FPath = std::filesystem::temp_directory_path() /
            ("quorvel-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(FPath);
  }
  ~TempDir() {
    // Takes the error instead of an exception, which would end the program if it left a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  // A copy would remove the folder while the original still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::string File(const std::string& name) const { return (FPath / name).string(); }

private:
  std::filesystem::path FPath;
};
