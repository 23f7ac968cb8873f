/*
 * Compiles short resource sources held in strings and checks either the bytes that result or the
 * message for a mistake. Sources go through parsing and then compiling, and a mistake in either
 * stage surfaces as a SourceError. Most are built around one complete component, whose fixed
 * number of lines is what the expected line numbers rest on.
 */
#include <gtest/gtest.h>

#include "tools/fork/compiler.h"

namespace ferrolink::fork {
namespace {

using namespace std::string_view_literals;

// The file name is only a label for messages; nothing is read from disk.
std::vector<Resource> Compile(std::string_view source) {
  return CompileResources(ParseSource("test.rsrc", source));
}

// What the builder says of a source, or nothing when it takes it.
std::string MistakeIn(std::string_view source) {
  // Only a SourceError counts as a mistake; another exception leaves this function and fails the
  // test.
  try {
    Compile(source);
  } catch (const SourceError& error) {
    return error.what();
  }
  return "";
}

constexpr std::string_view kEntry = "entry_point 'dlle' 1 \"Entry\"\n";

// A component with the fields that it must have, and `more` among them.
std::string ComponentWith(std::string_view more) {
  return std::string(kEntry) +
         "component 'thng' 1 {\n"
         "  type 'imdc'\n  subtype 'test'\n  manufacturer 'krvn'\n"
         "  version 2\n  registration_flags 9\n  platform_flags 3\n  entry 'dlle' 1\n" +
         std::string(more) + "}\n";
}

TEST(ForkBuilder, WritesARegistrationFieldByField) {
  const std::vector<Resource> resources = Compile(ComponentWith("  name 'strn' 1\n  public_map none\n") +
                                                  "string 'strn' 1 named \"Test\" purgeable \"A test\"\n");
  ASSERT_EQ(resources.size(), 3u);
  // Resources keep the order of the source: the entry point, the component, then the string.
  const Resource& component = resources[1];
  EXPECT_EQ(component.key.type, MakeTag("thng"));
  // The sv suffix applies to the joined literal and keeps its length; without it the view would
  // end at the first zero byte, after krvn. Numbers are big-endian and the escapes octal, so \011
  // is the 9 of registration_flags.
  constexpr std::string_view kExpected =
      "imdctestkrvn\0\0\0\0\0\0\0\0"          // The description, its flags and mask 0;
      "\0\0\0\0\0\0"                          // no code resource;
      "strn\0\001\0\0\0\0\0\0\0\0\0\0\0\0"    // the name, no information or icon;
      "\0\0\0\002\0\0\0\011\0\0"              // version, registration flags, icon family;
      "\0\0\0\001\0\0\0\003dlle\0\001\0\004"  // the one platform entry;
      "\0\0\0\0\0\0"sv;                       // an empty public map reference.
  EXPECT_EQ(std::string(component.data.bytes().begin(), component.data.bytes().end()), kExpected);
  EXPECT_EQ(resources[2].name, "Test");
  EXPECT_EQ(resources[2].attributes, kPurgeable);
}

TEST(ForkBuilder, NamesEachMistakeWithItsLine) {
  const struct {
    std::string source;
    const char* message;
  } cases[] = {
      {ComponentWith("  colour 3\n"), "test.rsrc:10: colour: unknown or repeated in component"},
      {ComponentWith("  version 3\n"), "test.rsrc:10: version: unknown or repeated in component"},
      {ComponentWith("  name 'strn' 7\n"), "test.rsrc:10: no resource has this type and ID"},
      {ComponentWith("") + "string 'strn' 1 \"\"\nstring 'strn' 1 \"\"\n",
       "test.rsrc:12: already declared at test.rsrc:11"},
      {std::string(kEntry) + "component 'thng' 1 {\n  type 'imdc'\n}\n",
       "test.rsrc:2: component: the field subtype is missing"},
      {"string 'thng' 1 \"\"\n", "test.rsrc:1: string: this type is declared with component"},
      {"string 'strx' 1 \"\"\n", "test.rsrc:1: string: unknown resource type"},
      {"string 'strn' 1 \"\" \"\"\n", "test.rsrc:1: string: unexpected argument"},
      {"string 'strn' 40000 \"\"\n", "test.rsrc:1: string: expected a number from -32768 to 32767"},
      {"string 'strn' 1 \"" + std::string(256, 'x') + "\"\n",
       "test.rsrc:1: string: the text has more than 255 characters"},
      {"component 'thng' 1 {\n", "test.rsrc:1: this { is never closed"},
  };
  for (const auto& c : cases) {
    // Only the start of the error is compared, so it may say more after the expected text. An
    // accepted source gives an empty string, which matches no case.
    EXPECT_EQ(MistakeIn(c.source).substr(0, std::string_view(c.message).size()), c.message) << c.source;
  }
}

}  // namespace
}  // namespace ferrolink::fork
