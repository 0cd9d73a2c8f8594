// Writing what a command outputs, and saying so on standard error: a file
// "wrote FILE", and a write that failed with its reason (a full disk said
// in so many words).
#pragma once

#include <filesystem>
#include <string>

namespace tevrak::console {

// Writes text to file, replacing it; false after saying why it could not.
bool writeOutputFile(const std::filesystem::path& file, const std::string& text);

// Flushes what was printed; false after saying why when it could not be
// written (once: later calls only return false). Call it right after
// printing, while errno still tells of the write that failed.
bool standardOutputWritten();

}  // namespace tevrak::console
