// The syntax of resource sources: statements, their arguments and their blocks.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ferrolink::fork {

struct Location {
  std::string file;
  int line = 0;
};

// "file:line", as compilers and editors write it.
std::string ToString(const Location& location);

class SourceError : public std::runtime_error {
 public:
  SourceError(const Location& location, const std::string& message)
      : std::runtime_error(ToString(location) + ": " + message) {}
};

enum class TokenKind { kWord, kTag, kText, kOpenBrace, kCloseBrace, kEndOfStatement };

struct Token {
  TokenKind kind;
  std::string text;  // UTF-8, without the quotes.
  int line;
};

// keyword argument... [{ statement... }]
struct Statement {
  Location location;
  std::string keyword;
  std::vector<Token> arguments;
  std::vector<Statement> block;
};

// Throws SourceError. `file` is only for messages.
std::vector<Statement> ParseSource(const std::string& file, std::string_view text);

}  // namespace ferrolink::fork
