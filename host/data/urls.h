// `file:` and relative URLs (RFC 3986 and RFC 8089), and paths as UTF-8 text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ferrolink::host {

std::string PathToUTF8(const std::filesystem::path& path);
// Nothing for text that cannot name a file here.
std::optional<std::filesystem::path> PathFromUTF8(std::string_view text);

// Empty when the current folder is gone.
std::filesystem::path AbsolutePath(const std::filesystem::path& path);

// The query and the fragment, which name no part of the file.
std::string_view TailOfURL(std::string_view url);

// The file that a URL names when it stands in the file `base`; a base that ends in a slash is a folder.
// Nothing for another scheme or another machine.
std::optional<std::filesystem::path> FileOfURL(std::string_view url, const std::filesystem::path& base);

std::string URLOfFile(const std::filesystem::path& absolute_path);

// Schemes, extensions and MIME types are compared so.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace ferrolink::host
