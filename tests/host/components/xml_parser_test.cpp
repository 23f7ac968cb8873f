/*
 * Feeds XML text to the parser component and compares the elements it reports. Parse opens a new
 * parser for each text, hands it the Report as context and Collect as the start-element procedure,
 * and returns the parser's result. Collect turns each element into one line of text, and can stop
 * the parse by answering ErrAborted.
 */
#include <gtest/gtest.h>

#include "host/data/references.h"
#include "tests/support/host.h"

namespace ferrolink::host {
namespace {

using namespace XMLParserCalls;

// What the parser reported: each element's name and attributes, "name a=1 b=2".
struct Report {
  std::vector<std::string> elements;
  size_t stop_after = SIZE_MAX;  // Elements, after which the procedure answers `ErrAborted`.
};

ResultCode Collect(const char* name, const char** attributes, Slot context) {
  Report& report = *FromSlot<Report*>(context);
  std::string element = name;
  // The array holds names and values by turns and ends with a null name, so the step is two.
  for (const char** pair = attributes; *pair; pair += 2)
    element += std::string(" ") + pair[0] + "=" + pair[1];
  report.elements.push_back(element);
  // The element is stored before the count is compared, so a stop after 2 leaves two elements in
  // the report.
  return report.elements.size() == report.stop_after ? ErrAborted : ResultOK;
}

ResultCode Parse(const std::string& text, Report& report, uint32_t flags = kParseNamesAsWritten) {
  const UniqueInstance parser = test::Open(kXMLParserType, kXMLParserSubtype);
  // The text goes in with its length and no closing zero, so the parser must find its end from the
  // block's size.
  const UniqueBlock<> data = BlockOf({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  Call(parser.get(), kSetCallbackContext, ToSlot(&report));
  Call(parser.get(), kAssignStartElementHandler, Collect);
  return Call(parser.get(), kParseReference, BlockReference(data.get()).get(), kBlockReferenceType, flags,
              Slot{0});
}

TEST(XMLParser, ReportsEachElementInDocumentOrder) {
  Report report;
  EXPECT_EQ(Parse("<?xml version='1.0'?><a x='1' y=\"&lt;\"><b/>text<c z=''></c></a>", report), ResultOK);
  EXPECT_EQ(report.elements, (std::vector<std::string>{"a x=1 y=<", "b", "c z="}));

  // Far more text than the parser takes at once.
  std::string many = "<list>";
  for (int i = 0; i < 5000; ++i) many += "<item n='" + std::to_string(i) + "'/>";
  Report long_report;
  EXPECT_EQ(Parse(many + "</list>", long_report), ResultOK);
  // The 5000 items and the list around them.
  ASSERT_EQ(long_report.elements.size(), 5001u);
  EXPECT_EQ(long_report.elements.back(), "item n=4999");
}

TEST(XMLParser, NamesElementsByNamespaceUnlessAskedNotTo) {
  const std::string text = "<l:embed xmlns:l='urn:link' l:src='clip' plain='1'/>";
  Report written, resolved;
  EXPECT_EQ(Parse(text, written), ResultOK);
  EXPECT_EQ(written.elements, std::vector<std::string>{"l:embed xmlns:l=urn:link l:src=clip plain=1"});
  // With no flags a prefix gives way to its namespace and a space, the xmlns attribute is no
  // longer reported, and the attribute without a prefix stays as it is.
  EXPECT_EQ(Parse(text, resolved, 0), ResultOK);
  EXPECT_EQ(resolved.elements, std::vector<std::string>{"urn:link embed urn:link src=clip plain=1"});
}

TEST(XMLParser, EndsWithTheProcedureOrAtDamage) {
  const struct {
    const char* text;
    size_t stop_after;
    ResultCode expected;
    size_t elements;
  } kCases[] = {
      {"<a><b/><c/></a>", 2, ErrAborted, 2},
      {"<a><b/><c/>", 2, ErrAborted, 2},  // The procedure speaks before the damage is seen.
      {"<a><b/><c/>", SIZE_MAX, ErrBadCompressedData, 3},
      {"<a x='1' x='2'/>", SIZE_MAX, ErrBadCompressedData, 0},
      {"", SIZE_MAX, ErrBadCompressedData, 0},
      {"plain text", SIZE_MAX, ErrBadCompressedData, 0},
  };
  // The count of elements shows when damage is noticed: a missing end tag only after all three
  // were reported, a repeated attribute before its own element is.
  for (const auto& [text, stop_after, expected, elements] : kCases) {
    Report report = {.stop_after = stop_after};
    EXPECT_EQ(Parse(text, report), expected) << text;
    EXPECT_EQ(report.elements.size(), elements) << text;
  }

  // Entities of ten others each, nine deep: a file of a few hundred bytes that would grow to gigabytes.
  std::string entities = "<!DOCTYPE a [<!ENTITY e0 'xxxxxxxxxx'>";
  // Each level is ten times as long as the one before: e0 has 10 characters, e1 has 100, and e9
  // would have 10^10. The parse must fail before the element that uses it is reported.
  for (int level = 1; level < 10; ++level) {
    entities += "<!ENTITY e" + std::to_string(level) + " '";
    for (int copy = 0; copy < 10; ++copy) entities += "&e" + std::to_string(level - 1) + ";";
    entities += "'>";
  }
  Report report;
  EXPECT_EQ(Parse(entities + "]><a x='&e9;'/>", report), ErrBadCompressedData);
  EXPECT_TRUE(report.elements.empty());
}

}  // namespace
}  // namespace ferrolink::host
