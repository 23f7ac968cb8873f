#include "tools/fork/source.h"

#include <optional>
#include <utility>

namespace ferrolink::fork {
namespace {

constexpr int kMaxDepth = 32;

class Parser {
 public:
  Parser(const std::string& file, std::string_view text) : position_{file, 1}, rest_(text) { Advance(); }

  std::vector<Statement> ParseFile() {
    auto statements = ParseStatements(0);
    if (token_) throw SourceError(TokenLocation(), "this } closes nothing");
    return statements;
  }

 private:
  // Stops at a closing brace or at the end of the file.
  std::vector<Statement> ParseStatements(int depth) {
    std::vector<Statement> statements;
    while (token_ && !At(TokenKind::kCloseBrace)) {
      if (!Accept(TokenKind::kEndOfStatement)) statements.push_back(ParseStatement(depth));
    }
    return statements;
  }

  Statement ParseStatement(int depth) {
    Statement statement;
    statement.location = TokenLocation();
    if (!At(TokenKind::kWord)) throw SourceError(statement.location, "expected a keyword");
    statement.keyword = Advance()->text;
    while (At(TokenKind::kWord) || At(TokenKind::kTag) || At(TokenKind::kText)) {
      statement.arguments.push_back(*Advance());
    }
    if (Accept(TokenKind::kOpenBrace)) {
      if (depth == kMaxDepth) throw SourceError(statement.location, "blocks nest too deeply");
      statement.block = ParseStatements(depth + 1);
      if (!Accept(TokenKind::kCloseBrace)) throw SourceError(statement.location, "this { is never closed");
    }
    return statement;
  }

  Location TokenLocation() const { return {position_.file, token_->line}; }

  bool At(TokenKind kind) const { return token_ && token_->kind == kind; }

  bool Accept(TokenKind kind) { return At(kind) && Advance(); }

  // Answers the token that it leaves behind.
  std::optional<Token> Advance() { return std::exchange(token_, Scan()); }

  std::optional<Token> Scan() {
    Take(rest_.find_first_not_of(" \t\r"));
    if (rest_.starts_with("//")) Take(rest_.find('\n'));
    if (rest_.empty()) return std::nullopt;
    switch (rest_.front()) {
      case '\n': return Token{TokenKind::kEndOfStatement, Take(1), position_.line++};
      case ';': return Token{TokenKind::kEndOfStatement, Take(1), position_.line};
      case '{': return Token{TokenKind::kOpenBrace, Take(1), position_.line};
      case '}': return Token{TokenKind::kCloseBrace, Take(1), position_.line};
      case '\'': return Token{TokenKind::kTag, TakeQuoted(), position_.line};
      case '"': return Token{TokenKind::kText, TakeQuoted(), position_.line};
      default: return Token{TokenKind::kWord, Take(rest_.find_first_of(" \t\r\n;{}'\"")), position_.line};
    }
  }

  std::string TakeQuoted() {
    const std::string quote = Take(1);
    std::string text = Take(rest_.find_first_of(quote + '\n'));
    if (Take(1) != quote) throw SourceError(position_, "the closing " + quote + " is missing");
    return text;
  }

  std::string Take(std::size_t count) {
    std::string taken(rest_.substr(0, count));
    rest_.remove_prefix(taken.size());
    return taken;
  }

  Location position_;
  std::string_view rest_;
  std::optional<Token> token_;  // Nothing at the end of the file.
};

}  // namespace

std::string ToString(const Location& location) { return location.file + ":" + std::to_string(location.line); }

std::vector<Statement> ParseSource(const std::string& file, std::string_view text) {
  return Parser(file, text).ParseFile();
}

}  // namespace ferrolink::fork
