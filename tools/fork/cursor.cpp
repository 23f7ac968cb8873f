/*
 * Reads one parsed statement: its arguments from left to right, its block by keyword or as a
 * whole. Each nested statement has a Cursor of its own, so the position `next_` and the mark
 * `visited_` are kept separately at each level. A reader that does not find what it needs throws a
 * SourceError through Fail(). CheckAllRead() comes after the reading and uses the positions and
 * marks to find what was left over.
 */
#include "tools/fork/cursor.h"

#include <algorithm>
#include <charconv>

namespace ferrolink::fork {

Cursor::Cursor(const Statement& statement) : statement_(statement) {
  for (const Statement& inner : statement.block) block_.emplace_back(inner);
}

void Cursor::Fail(const std::string& message) const {
  throw SourceError(location(), keyword() + ": " + message);
}

bool Cursor::Accept(std::string_view word) {
  // A word that does not match stays in place for the next reader.
  if (!NextIs(TokenKind::kWord) || statement_.arguments[next_].text != word) return false;
  ++next_;
  return true;
}

std::string Cursor::Word() { return Take(TokenKind::kWord, "a word"); }

std::string Cursor::Text(std::size_t max_length) {
  std::string text = Convert(Take(TokenKind::kText, "a \"text\""));
  // The length is taken after conversion, so it counts the host's characters and not the bytes of
  // UTF-8.
  if (text.size() > max_length) Fail("the text has more than " + std::to_string(max_length) + " characters");
  return text;
}

Tag Cursor::FourCharacters() {
  // A tag may also be given as a number, which is a word to the parser.
  if (NextIs(TokenKind::kWord)) return U32();
  const std::string characters = Convert(Take(TokenKind::kTag, "a 'tag'"));
  if (characters.size() != sizeof(Tag)) Fail("a tag has four characters");
  return MakeTag(characters);
}

Cursor& Cursor::Field(std::string_view name) {
  Cursor* field = OptionalField(name);
  if (!field) Fail("the field " + std::string(name) + " is missing");
  return *field;
}

Cursor* Cursor::OptionalField(std::string_view name) {
  // Finds the first field of that name, however often it is asked for. A second one stays
  // unvisited, and CheckAllRead() reports it as repeated.
  const auto field = std::ranges::find(block_, name, &Cursor::keyword);
  if (field == block_.end()) return nullptr;
  field->visited_ = true;
  return &*field;
}

std::list<Cursor>& Cursor::Items() {
  // The whole block now counts as read, so the caller has to reject keywords it does not know.
  for (Cursor& item : block_) item.visited_ = true;
  return block_;
}

void Cursor::CheckAllRead() const {
  if (!AtEnd()) Fail("unexpected argument " + statement_.arguments[next_].text);
  for (const Cursor& inner : block_) {
    if (!inner.visited_) inner.Fail("unknown or repeated in " + keyword());
    inner.CheckAllRead();
  }
}

const std::string& Cursor::Take(TokenKind kind, const std::string& what) {
  if (!NextIs(kind)) Fail("expected " + what);
  return statement_.arguments[next_++].text;
}

std::string Cursor::Convert(const std::string& utf8) const {
  const auto text = ToHostText(utf8);
  if (!text) Fail("\"" + utf8 + "\" has a character outside the host's set");
  return *text;
}

std::int64_t Cursor::Integer(std::int64_t min, std::int64_t max) {
  const std::string& word = Take(TokenKind::kWord, "a number");
  const bool hex = word.starts_with("0x");
  const char* const end = word.data() + word.size();
  std::int64_t value = 0;
  const auto [stop, error] = std::from_chars(word.data() + (hex ? 2 : 0), end, value, hex ? 16 : 10);
  // The whole word must be used up: `12k` stops at the k and fails, as does a bare `0x`. A leading
  // zero does not mean octal, so `010` is ten.
  if (error != std::errc() || stop != end || value < min || value > max) {
    Fail("expected a number from " + std::to_string(min) + " to " + std::to_string(max) + ", not " + word);
  }
  return value;
}

}  // namespace ferrolink::fork
