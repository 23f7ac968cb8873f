#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

#include "tools/fork/host_text.h"
#include "tools/fork/source.h"

namespace ferrolink::fork {

// Reads one statement: its arguments in order, and the statements of its block by name or in order.
// It remembers what was read, so that a misspelt or repeated field is an error and not silently left out.
// Every failure is a SourceError at the statement's line.
class Cursor {
 public:
  explicit Cursor(const Statement& statement);

  const Location& location() const { return statement_.location; }
  const std::string& keyword() const { return statement_.keyword; }
  [[noreturn]] void Fail(const std::string& message) const;

  bool AtEnd() const { return next_ == statement_.arguments.size(); }
  bool Accept(std::string_view word);  // Takes the next argument if it is this word.
  std::string Word();
  std::string Text(std::size_t max_length = 255);  // In the host's character set.
  Tag FourCharacters();                            // 'abcd', or a number.
  std::uint8_t U8() { return static_cast<std::uint8_t>(Integer(0, UINT8_MAX)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Integer(0, UINT16_MAX)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Integer(0, UINT32_MAX)); }
  std::int16_t S16() { return static_cast<std::int16_t>(Integer(INT16_MIN, INT16_MAX)); }
  std::int32_t S32() { return static_cast<std::int32_t>(Integer(INT32_MIN, INT32_MAX)); }

  Cursor& Field(std::string_view name);
  Cursor* OptionalField(std::string_view name);
  std::list<Cursor>& Items();  // The whole block.

  // Fails on the first argument or statement, at any depth, that nobody has read.
  void CheckAllRead() const;

 private:
  bool NextIs(TokenKind kind) const { return !AtEnd() && statement_.arguments[next_].kind == kind; }
  const std::string& Take(TokenKind kind, const std::string& what);
  std::string Convert(const std::string& utf8) const;
  std::int64_t Integer(std::int64_t min, std::int64_t max);

  const Statement& statement_;
  std::size_t next_ = 0;
  std::list<Cursor> block_;
  bool visited_ = false;
};

}  // namespace ferrolink::fork
