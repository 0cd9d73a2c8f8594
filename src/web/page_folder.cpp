/*
 * Maps request paths to regular files below one root folder, and lists and reads such files. A
 * path is checked twice: its segments as text, then the resolved file against the root. Both sides
 * of the second check are canonical, so it can compare them part by part.
 */
#include "web/page_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "automation/automation_error.h"

namespace tevrak::web {

namespace fs = std::filesystem;
using automation::AutomationError;

namespace {

// The leading dot rules out "." and ".." as well as hidden files.
bool isSafeSegment(std::string_view segment) { return !segment.empty() && segment.front() != '.'; }

// Compares whole path parts, so "/srv/pages2/a" is not inside "/srv/pages". The root itself does
// not count as inside.
bool isInside(const fs::path& file, const fs::path& root) {
  auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  return rootEnd == root.end() && fileAt != file.end();
}

}  // namespace

PageFolder::PageFolder(const fs::path& root) {
  std::error_code error;
  root_ = fs::canonical(root, error);
  if (error || !fs::is_directory(root_, error))
    throw AutomationError::invalidArgument("not a folder: " + root.string());
}

std::optional<fs::path> PageFolder::find(std::string_view path) const {
  // A NUL would end the name early in a system call.
  if (!path.starts_with('/') || path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos)
    return std::nullopt;
  fs::path relative;
  std::size_t at = 1;
  while (at <= path.size()) {
    std::size_t slash = std::min(path.find('/', at), path.size());
    std::string_view segment = path.substr(at, slash - at);
    // "/" alone, a doubled slash and a trailing slash each give an empty segment and find nothing.
    if (!isSafeSegment(segment)) return std::nullopt;
    relative /= std::string(segment);
    at = slash + 1;
  }
  std::error_code error;
  // Resolves symbolic links, so a link that leads out of the root fails isInside. A missing file
  // sets error.
  fs::path file = fs::canonical(root_ / relative, error);
  if (error || !isInside(file, root_) || !fs::is_regular_file(file, error)) return std::nullopt;
  return file;
}

// Expects a path as find returns it, since the root is canonical.
std::string PageFolder::nameOf(const fs::path& file) const { return file.lexically_relative(root_).generic_string(); }

std::vector<std::string> PageFolder::pageNames() const {
  std::vector<std::string> names;
  std::error_code error;
  // Looks at the top folder only; if it cannot be opened, the list is empty.
  for (const auto& entry : fs::directory_iterator(root_, error)) {
    std::string name = entry.path().filename().string();
    if (entry.is_regular_file(error) && name.ends_with(".page") && isSafeSegment(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string readWholeFile(const fs::path& file, std::uintmax_t limit) {
  std::error_code error;
  std::uintmax_t size = fs::file_size(file, error);
  if (error) throw AutomationError::failure("cannot read " + file.filename().string() + ": " + error.message());
  // Tested before the buffer is allocated, so the limit also bounds memory.
  if (size > limit) throw AutomationError::failure(file.filename().string() + " is too large to serve");
  std::ifstream stream(file, std::ios::binary);
  std::string content(static_cast<std::size_t>(size), '\0');
  // A file that has shrunk since its size was taken fails here instead of giving padded content.
  if (!stream.read(content.data(), static_cast<std::streamsize>(size)))
    throw AutomationError::failure("cannot read " + file.filename().string());
  return content;
}

}  // namespace tevrak::web
