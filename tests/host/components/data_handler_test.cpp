/*
 * Opens data handlers on files, URLs and memory blocks and checks what they read, at once or
 * later. OpenForReading finds a handler for a reference and opens it; the fixture's ReadLater then
 * queues a request whose completion lands in Completions. Queued requests move on only when the
 * handler is given time by kGiveTime, so a test that waits for a result must call that first.
 * DataArrival, set up before the handler is opened, limits how much of the file is there yet or
 * takes calls away.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "host/data/arrival.h"
#include "host/data/urls.h"
#include "tests/support/files.h"

namespace ferrolink::host {
namespace {

using namespace DataHandlerCalls;
using test::Bytes;

// `expected` is the answer to kOpenReading, not to the search for a handler: a reference to a
// missing file still finds its handler, and fails only when opened.
UniqueInstance OpenForReading(const UniqueBlock<>& reference, FourCharTag type,
                              ResultCode expected = ResultOK) {
  UniqueInstance handler;
  OpenDataHandlerForReference(reference.get(), type, nullptr, 0, nullptr, kDataHandlerCanRead, Out(handler));
  EXPECT_EQ(Call(handler.get(), kOpenReading), expected);
  return handler;
}

// Notes the results of the requests that it is the reference of.
struct Completions {
  static void Note(void*, Slot reference, ResultCode result) {
    auto& self = FromSlot<Completions&>(reference);
    self.results.push_back(result);
    // Runs after the result is stored, so `then` can tell from the number of results which request
    // has just ended.
    if (self.then) self.then();
  }

  std::vector<ResultCode> results;
  std::function<void()> then;
};

class DataHandlers : public testing::Test {
 protected:
  DataHandlers() { test::WriteFile(path_, content_); }

  // The offset goes by the address of a parameter, which is gone once this returns, so the handler
  // has to take its value during the call. The bytes go to `buffer_` from `place` on, and must fit
  // there.
  ResultCode ReadLater(Wide64 offset, uint32_t count, size_t place = 0) {
    return Call(handler_.get(), kReadLater, &buffer_[place], count, &offset, Completions::Note,
                ToSlot(&done_));
  }
  Bytes Content(size_t offset, size_t count) const { return {&content_[offset], &content_[offset] + count}; }

  const test::TemporaryFolder folder_;
  const std::filesystem::path path_ = folder_ / "a b.dat";
  const Bytes content_ = test::Random().Noise(20000);
  Bytes buffer_ = Bytes(100);
  Completions done_;
  // Declared last and so destroyed first: requests still waiting at the end of a test refer to
  // `buffer_` and `done_`, which must outlive the handler.
  UniqueInstance handler_;
};

TEST_F(DataHandlers, EveryKindOfReferenceGivesTheSameBytes) {
  const UniqueBlock<> block = BlockOf(content_);
  const UniqueInstance handlers[] = {
      OpenForReading(FileReference(path_), kFileReferenceType),
      OpenForReading(URLReference(URLOfFile(path_)), kURLReferenceType),
      OpenForReading(BlockReference(block.get(), "a b.dat"), kBlockReferenceType)};
  for (const UniqueInstance& owner : handlers) {
    const ComponentInstance handler = owner.get();
    uint32_t size = 0, flags = 0;
    uint8_t name[kPascalTextBytes] = {};
    EXPECT_EQ(Call(handler, kFileSize, &size), ResultOK);
    EXPECT_EQ(size, content_.size());
    Call(handler, kReportInfoFlags, &flags);
    EXPECT_EQ(flags, kDataNeverStream);
    Call(handler, kReportFileName, name);
    // The first byte is the length, 7 for "a b.dat". The array starts as zeros, which ends the
    // text for this comparison.
    EXPECT_STREQ(reinterpret_cast<char*>(name), "\7a b.dat");

    test::Random random;
    for (int i = 0; i < 200; ++i) {
      Bytes read(random.Between(1, i % 4 ? 600 : 6000));
      const int offset = random.Between(0, size - read.size());
      ASSERT_EQ(Call(handler, kQueueRead, read.data(), offset, read.size(), 0, 0, nullptr), ResultOK);
      ASSERT_EQ(read, Content(offset, read.size()));
    }
    // A read of 4 bytes from 19996 ends exactly at 20000, and one from 19997 goes a byte too far.
    // 1 << 32 would turn into 0 if cut to 32 bits, and -2 + 4 = 2 would look like an end within
    // the data, so both show that the offset itself is checked at full width.
    const std::pair<Wide64, ResultCode> kEnds[] = {
        {size - 4, ResultOK}, {size - 3, ErrEndOfFile}, {Wide64{1} << 32, ErrEndOfFile}, {-2, ErrEndOfFile}};
    for (const auto& [offset, expected] : kEnds) {
      EXPECT_EQ(Call(handler, kQueueRead64, buffer_.data(), &offset, 4, 0, 0, nullptr), expected) << offset;
    }
  }
}

TEST_F(DataHandlers, ReadBeyondFourGigabytes) {
  const Wide64 offset = (Wide64{1} << 32) + 5;
  std::fstream(path_, std::ios::in | std::ios::out | std::ios::binary).seekp(offset).put('x');  // Sparse.
  handler_ = OpenForReading(FileReference(path_), kFileReferenceType);
  Wide64 size = 0;
  uint32_t short_size = 0;
  EXPECT_EQ(Call(handler_.get(), kFileSize64, &size), ResultOK);
  EXPECT_EQ(size, offset + 1);
  // The size is 2^32 + 6, of which 32 bits would keep only 6, so the short calls must fail and not
  // report that.
  EXPECT_NE(Call(handler_.get(), kFileSize, &short_size), ResultOK);
  EXPECT_NE(Call(handler_.get(), kAvailableSize, &short_size), ResultOK);
  EXPECT_EQ(Call(handler_.get(), kQueueRead64, buffer_.data(), &offset, 1, 0, 0, nullptr), ResultOK);
  EXPECT_EQ(buffer_[0], 'x');
}

TEST_F(DataHandlers, OnlyRegularFilesOpen) {
  OpenForReading(FileReference(folder_ / "missing"), kFileReferenceType, ErrFileNotFound);
  OpenForReading(FileReference(path_.parent_path()), kFileReferenceType, ErrFileUnreadable);
#ifndef _WIN32
  OpenForReading(URLReference("file:///dev/zero"), kURLReferenceType, ErrFileUnreadable);
#endif
}

TEST_F(DataHandlers, ResolveAURLFromItsAnchor) {
  // The folder "links" is not created here, so ".." has to be resolved in the path's text, not by
  // the file system.
  const UniqueBlock<> anchor = FileReference(folder_ / "links" / "link.xml");
  const UniqueBlock<> relative = URLReference("../a%20b.dat#part", "a/b");
  ASSERT_EQ(OpenDataHandlerForReference(relative.get(), kURLReferenceType, anchor.get(), kFileReferenceType,
                                        nullptr, kDataHandlerCanRead, Out(handler_)),
            ResultOK);
  EXPECT_EQ(Call(handler_.get(), kOpenReading), ResultOK);
  UniqueBlock<> resolved;
  ASSERT_EQ(Call(handler_.get(), kReferenceAsType, kURLReferenceType, Out(resolved)), ResultOK);
  EXPECT_EQ(reinterpret_cast<char*>(*resolved), URLOfFile(path_) + "#part");
  uint8_t type[kPascalTextBytes] = {};
  Call(handler_.get(), kReportMIMEType, type);
  EXPECT_STREQ(reinterpret_cast<char*>(type), "\3a/b");
  EXPECT_NE(Call(handler_.get(), kReferenceAsType, kBlockReferenceType, Out(resolved)), ResultOK);
}

TEST_F(DataHandlers, RequestsWaitForTheirBytes) {
  DataArrival arrival(path_);
  arrival.available = 150;
  handler_ = OpenForReading(FileReference(path_), kFileReferenceType);
  uint32_t size = 0, available = 0;
  Call(handler_.get(), kAvailableSize, &available);
  EXPECT_EQ(available, 150u);
  // This read would end at byte 151, and 150 have arrived.
  EXPECT_EQ(Call(handler_.get(), kQueueRead, buffer_.data(), 100, 51, 0, 0, nullptr), ErrDataOutOfRange);

  // As an image is loaded: the size's completion asks for the bytes.
  done_.then = [&] { done_.results.size() == 1 ? ReadLater(100, 100) : ResultOK; };
  Call(handler_.get(), kFileSizeLater, &size, Completions::Note, ToSlot(&done_));
  EXPECT_TRUE(done_.results.empty());
  Call(handler_.get(), kGiveTime);
  // After two turns only the size has been reported. The read that its completion asked for ends
  // at byte 200 and goes on waiting until `available` reaches that.
  Call(handler_.get(), kGiveTime);
  EXPECT_EQ(size, content_.size());
  EXPECT_EQ(done_.results.size(), 1u);
  arrival.available = 200;
  Call(handler_.get(), kGiveTime);
  EXPECT_EQ(buffer_, Content(100, 100));

  ReadLater(500, 10);
  // This one would end at 20009, past the end of the file, so it fails at the next turn, while the
  // earlier request for bytes 500 to 509 still waits. kCompleteRead then picks that one by its
  // destination and ends it with ErrAborted, hence the order of the last two results.
  ReadLater(19999, 10, 50);
  Call(handler_.get(), kGiveTime);
  Call(handler_.get(), kCompleteRead, buffer_.data(), true);
  EXPECT_EQ(done_.results, (std::vector{ResultOK, ResultOK, ErrEndOfFile, ErrAborted}));
}

TEST_F(DataHandlers, ClosingFromACompletionForgetsTheRest) {
  handler_ = OpenForReading(FileReference(path_), kFileReferenceType);
  // The handler is closed while it is still inside kGiveTime. It must yet return ResultOK, drop
  // the second request without a completion, and leave that request's half of the buffer at zero.
  done_.then = [&] { handler_.reset(); };
  ReadLater(0, 50);
  ReadLater(50, 50, 50);
  EXPECT_EQ(Call(handler_.get(), kGiveTime), ResultOK);
  EXPECT_EQ(done_.results.size(), 1u);
  EXPECT_EQ(Bytes(buffer_.begin() + 50, buffer_.end()), Bytes(50));
}

TEST_F(DataHandlers, CanPlayOneThatLacksCalls) {
  DataArrival arrival(path_);
  arrival.missing_calls = {kReadLater};
  handler_ = OpenForReading(FileReference(path_), kFileReferenceType);
  EXPECT_FALSE(Call(handler_.get(), kSupportsSelector, kReadLater));
  EXPECT_TRUE(Call(handler_.get(), kSupportsSelector, kAvailableSize));
  EXPECT_EQ(ReadLater(0, 1), ErrBadSelector);
}

}  // namespace
}  // namespace ferrolink::host
