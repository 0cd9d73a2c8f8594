// The files beside the script pages (images, style sheets), sent as they
// are with a content type from their extension.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <string_view>

namespace tevrak::web {

// "image/gif" for "y.gif"; "application/octet-stream" when unknown.
std::string_view contentTypeOf(const std::filesystem::path& file);

// Answers with the file; a file too large or unreadable answers 404.
void sendFile(httplib::Response& response, const std::filesystem::path& file);

}  // namespace tevrak::web
