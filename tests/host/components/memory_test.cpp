// The host's own components, each doing its work while memory runs short. The others (the base image
// decompressor, the blender, the generic media handler and graphics importer) work under the library's
// components, whose memory tests they take part in.
#include <gtest/gtest.h>

#include "host/data/references.h"
#include "tests/support/bytes.h"
#include "tests/support/host.h"

namespace ferrolink::host {
namespace {

// Notes each element's name.
ResultCode NoteElement(const char* name, const char**, Slot context) {
  FromSlot<std::string*>(context)->append(name).append(" ");
  return ResultOK;
}

// The host is started and the source blocks are made before any job runs, so that a shortage
// strikes only the component's own work.
TEST(HostComponents, KeepMemoryDiscipline) {
  test::StartHost();
  const test::Bytes content = test::Random().Noise(300);
  const UniqueBlock<> block = BlockOf(content);
  const std::string xml = "<a x='1'><b/>text<c/></a>";
  const UniqueBlock<> xml_block = BlockOf({reinterpret_cast<const uint8_t*>(xml.data()), xml.size()});

  // A job gives back its component's error, or ResultOK only with a correct result: the checks of
  // the form `error || ...` accept a failure, but not a success with wrong bytes. Each job opens
  // its own instance and closes it on return, so that it can be run again from the start.
  const struct {
    const char* name;
    std::function<ResultCode()> job;
  } kJobs[] = {
      {"block data handler",
       [&] {
         // Declared before the reference, so the handler is still open when the reference is freed
         // at the end of the job.
         UniqueInstance handler;
         const UniqueBlock<> reference = BlockReference(block.get(), "noise");
         ResultCode error = OpenDataHandlerForReference(reference.get(), kBlockReferenceType, nullptr, 0,
                                                        nullptr, kDataHandlerCanRead, Out(handler));
         if (!error) error = Call(handler.get(), DataHandlerCalls::kOpenReading);
         test::Bytes read(100);
         if (!error) {
           // Bytes 200 to 299 are the last 100 of the 300, so the read ends exactly at the end of
           // the data.
           error = Call(handler.get(), DataHandlerCalls::kQueueRead, read.data(), 200, 100, 0, 0, nullptr);
         }
         EXPECT_TRUE(error || read == test::Bytes(content.begin() + 200, content.end()));
         return error;
       }},
      {"XML parser",
       [&] {
         const UniqueInstance parser = test::Open(kXMLParserType, kXMLParserSubtype);
         // test::Open gives no result code, so a missing instance is reported as the shortage that
         // this test brings about.
         if (!parser) return ErrOutOfMemory;
         std::string elements;
         Call(parser.get(), XMLParserCalls::kSetCallbackContext, ToSlot(&elements));
         Call(parser.get(), XMLParserCalls::kAssignStartElementHandler, NoteElement);
         // The temporary reference lives until the whole call is over, so it lasts as long as the
         // parse that reads through it.
         const ResultCode error =
             Call(parser.get(), XMLParserCalls::kParseReference, BlockReference(xml_block.get()).get(),
                  kBlockReferenceType, XMLParserCalls::kParseNamesAsWritten, Slot{0});
         // Names noted before a failure don't matter; after a success all three must be there in
         // document order.
         EXPECT_TRUE(error || elements == "a b c ");
         return error;
       }},
      {"zlib decompressor",
       [&] {
         // One stored block of "abc", and its Adler-32.
         const test::Bytes packed = {0x78, 0x01, 0x01, 3,    0,    0xFC, 0xFF,
                                     'a',  'b',  'c',  0x02, 0x4D, 0x01, 0x27};
         const UniqueInstance zlib = test::Open(kDataDecompressorType, "zlib"_tag);
         if (!zlib) return ErrOutOfMemory;
         test::Bytes plain(3);
         const ResultCode error = Call(zlib.get(), DataDecompressorCalls::kDecompressBlock, packed.data(),
                                       packed.size(), plain.data(), plain.size());
         EXPECT_TRUE(error || plain == test::Bytes({'a', 'b', 'c'}));
         return error;
       }},
      {"wired actions",
       [&] {
         const UniqueInstance wired = test::Open("wire"_tag, "coco"_tag);
         if (!wired) return ErrOutOfMemory;
         ActionEventRecord event = {};
         // The event is all zeros and the other arguments are too, so the result code is the only
         // thing to go by here.
         return Call(wired.get(), kSendActionEvent, Slot{0}, Slot{0}, &event, Slot{0});
       }},
  };
  for (const auto& [name, job] : kJobs) EXPECT_EQ(test::CheckMemoryDiscipline(job), "") << name;
}

}  // namespace
}  // namespace ferrolink::host
