/*
 * Turns `file:` and relative URLs into paths and back, and converts paths to and from UTF-8.
 * `FileOfURL` first cuts off the query and fragment, then the scheme and machine, and only then
 * undoes the escapes, so that an escaped question mark or hash stays part of the file's name. What
 * is left is resolved against the folder of the base. Text that cannot be converted gives an empty
 * result, not an exception.
 */
#include "host/data/urls.h"

#include <algorithm>
#include <charconv>

namespace ferrolink::host {
namespace {

namespace fs = std::filesystem;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsLetterOrDigit(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }
bool IsOneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }
// Changes ASCII letters only; the bytes of other UTF-8 characters must match exactly.
char ToLower(char c) { return IsLetter(c) ? static_cast<char>(c | ('a' - 'A')) : c; }

// Empty for a relative URL.
std::string_view SchemeOf(std::string_view url) {
  const std::string_view scheme = url.substr(0, url.find(':'));
  // The size comparison shows that a colon was found, and also that `url[0]` exists.
  const bool is_scheme =
      scheme.size() < url.size() && IsLetter(url[0]) &&
      std::ranges::all_of(scheme, [](char c) { return IsLetterOrDigit(c) || IsOneOf(c, "+-."); });
  return is_scheme ? scheme : std::string_view();
}

// Takes the scheme and the machine off, where they say that the file is here.
std::optional<std::string_view> LocalPartOf(std::string_view url) {
  if (const std::string_view scheme = SchemeOf(url); !scheme.empty()) {
    if (!EqualIgnoringCase(scheme, "file")) return {};
    url.remove_prefix(scheme.size() + 1);
  }
  if (url.starts_with("//")) {
    url.remove_prefix(2);
    // "//localhost/a" and "///a" both leave "/a", while "//server/a" names another machine and
    // gives nothing.
    const std::string_view machine = url.substr(0, url.find('/'));
    if (!machine.empty() && !EqualIgnoringCase(machine, "localhost")) return {};
    url.remove_prefix(machine.size());
  }
  return url;
}

// A percent sign that begins no escape stands for itself.
std::string Unescape(std::string_view text) {
  std::string plain;
  for (size_t at = 0; at < text.size(); ++at) {
    unsigned char code = 0;
    const char* digits = text.data() + at + 1;
    // More than two characters must remain, the sign and both digits, or the parse would read past
    // the view. It must also use both digits: "%20" becomes a space, but "%4G" stays as it is.
    if (text[at] == '%' && text.size() - at > 2 &&
        std::from_chars(digits, digits + 2, code, 16).ptr == digits + 2) {
      plain += static_cast<char>(code);
      at += 2;
    } else {
      plain += text[at];
    }
  }
  return plain;
}

// Windows would take such a path to another machine, or to a device.
bool BeginsWithTwoSlashes(std::string_view path) {
  return path.size() >= 2 && IsOneOf(path[0], "/\\") && IsOneOf(path[1], "/\\");
}

// On a system with drives, "/C:/folder" means "C:/folder".
fs::path WithoutSlashBeforeDrive(const fs::path& path) {
  // Where paths have no drives, `has_root_name` is false for "C:/folder" and the path stays
  // absolute.
  const fs::path rest = path.relative_path();
  return rest.has_root_name() ? rest : path;
}

}  // namespace

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, ToLower, ToLower);
}

std::string PathToUTF8(const fs::path& path) try {
  const std::u8string text = path.generic_u8string();
  return {text.begin(), text.end()};
} catch (const std::system_error&) {
  return {};
}

std::optional<fs::path> PathFromUTF8(std::string_view text) try {
  // System calls end a path at the first zero byte, so the rest of the name would be lost without
  // notice.
  if (IsOneOf('\0', text)) return {};
  return fs::path(std::u8string(text.begin(), text.end()));
} catch (const std::system_error&) {
  return {};
}

fs::path AbsolutePath(const fs::path& path) {
  std::error_code ignored;
  return fs::absolute(path, ignored);
}

std::string_view TailOfURL(std::string_view url) {
  // `npos` is brought down to the size, which gives an empty view at the URL's end. `FileOfURL`
  // counts on that when it removes the tail.
  return url.substr(std::min(url.find_first_of("?#"), url.size()));
}

std::optional<fs::path> FileOfURL(std::string_view url, const fs::path& base) {
  url.remove_suffix(TailOfURL(url).size());
  const std::optional<std::string_view> local = LocalPartOf(url);
  if (!local) return {};
  const std::string text = Unescape(*local);
  const std::optional<fs::path> path = PathFromUTF8(text);
  // Tested after unescaping, so that "%2F%2Fserver/a" is refused like "////server/a", whose empty
  // machine name leaves "//server/a".
  if (!path || BeginsWithTwoSlashes(text)) return {};
  // A URL that is only a fragment, such as "#part", means the base file itself.
  if (path->empty()) return base;
  // From "/m/a.mov", "../b.mov" gives "/b.mov". An absolute path replaces the base's folder. The
  // dots are resolved in the text alone, without following links on the disk.
  return (base.parent_path() / WithoutSlashBeforeDrive(*path)).lexically_normal();
}

std::string URLOfFile(const fs::path& absolute_path) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  const std::string path = PathToUTF8(absolute_path);
  // "/a" brings the third slash itself; "C:/a" needs it added.
  std::string url = path.starts_with('/') ? "file://" : "file:///";
  for (const char c : path) {
    // A negative `char` would give a negative index into the digits.
    const auto code = static_cast<unsigned char>(c);
    if (IsLetterOrDigit(c) || IsOneOf(c, "-._~/:")) {
      url += c;
    } else {
      url += {'%', kHexDigits[code / 16], kHexDigits[code % 16]};
    }
  }
  return url;
}

}  // namespace ferrolink::host
