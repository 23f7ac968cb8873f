// The XML parser that components run over a data reference. It reports the start of each element.
#include <expat.h>

#include "host/components/host_component.h"
#include "host/data/data_source.h"

namespace ferrolink::host {
namespace {

using namespace XMLParserCalls;

// The text is handed to the parser a piece at a time, so that a large file costs no more memory than this.
constexpr size_t kPieceBytes = 16384;
// Stands between the namespace URI and the local name: an element a:b whose prefix is bound to
// urn:x is reported as "urn:x b".
constexpr XML_Char kNamespaceSeparator = ' ';

class XMLParser : public HostComponent {
 public:
  static constexpr auto Methods() {
    return std::array{
        Method<&XMLParser::ParseReference>(kParseReference),
        Method<&XMLParser::SetCallbackContext>(kSetCallbackContext),
        Method<&XMLParser::AssignStartElementHandler>(kAssignStartElementHandler),
    };
  }

 private:
  ResultCode SetCallbackContext(Slot context) {
    context_ = context;
    return ResultOK;
  }

  ResultCode AssignStartElementHandler(StartElementProc procedure) {
    start_element_ = procedure;
    return ResultOK;
  }

  // Parses the whole source before it returns, calling the start procedure on the way. The
  // procedure and its context must therefore be set beforehand.
  ResultCode ParseReference(Handle reference, FourCharTag type, uint32_t flags) {
    DataLocation location;
    DataSource source;
    if (const ResultCode error = LocateData(reference, type, location)) return error;
    if (const ResultCode error = source.Open(location)) return error;

    // With the flag, prefixes stay as they stand in the text; without it, the parser resolves them
    // to namespace URIs.
    const Unique<XML_Parser, XML_ParserFree> parser(flags & kParseNamesAsWritten
                                                        ? XML_ParserCreate(nullptr)
                                                        : XML_ParserCreateNS(nullptr, kNamespaceSeparator));
    if (!parser) return ErrOutOfMemory;
    // Lives on the stack, which is enough because the parser calls back only from within XML_Parse
    // below.
    Parse parse = {this, parser.get()};
    XML_SetUserData(parser.get(), &parse);
    XML_SetStartElementHandler(parser.get(), StartElement);

    std::vector<uint8_t> piece;
    const uint64_t size = source.Size();
    // A source of 40000 bytes goes in as pieces of 16384, 16384 and 7232, the third marked as
    // last. An empty source still makes one pass with no bytes, and the parser then reports the
    // missing root element as an error.
    for (uint64_t offset = 0;; offset += piece.size()) {
      piece.resize(static_cast<size_t>(std::min<uint64_t>(kPieceBytes, size - offset)));
      if (const ResultCode error = source.Read(offset, piece)) return error;
      const bool last = offset + piece.size() == size;
      const XML_Status status = XML_Parse(parser.get(), reinterpret_cast<const char*>(piece.data()),
                                          static_cast<int>(piece.size()), last);
      // Must be looked at before the status: stopping the parser also makes XML_Parse fail, and
      // the procedure's own error would be lost behind ErrBadCompressedData.
      if (parse.answer) return parse.answer;
      if (status != XML_STATUS_OK) return ErrBadCompressedData;
      if (last) return ResultOK;
    }
  }

  struct Parse {
    const XMLParser* owner;
    XML_Parser parser;
    ResultCode answer = ResultOK;  // The first failure of a procedure, which ends the parse.
  };

  static void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& parse = *static_cast<Parse*>(data);
    // Without a procedure the text is still parsed to its end, so malformed XML is reported all
    // the same.
    if (!parse.owner->start_element_) return;
    parse.answer = parse.owner->start_element_(name, attributes, parse.owner->context_);
    // XML_FALSE ends the parse for good instead of suspending it.
    if (parse.answer) XML_StopParser(parse.parser, XML_FALSE);
  }

  Slot context_ = 0;
  StartElementProc start_element_ = nullptr;
};

[[maybe_unused]] const Component kXMLParser =
    RegisterHostComponent<XMLParser>(kXMLParserType, kXMLParserSubtype, "XML parser");

}  // namespace
}  // namespace ferrolink::host
