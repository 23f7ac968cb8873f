/*
 * Tests movies from the sample table upwards: adding, finding and reading samples, placing media
 * in tracks through edits, and then user data, sound descriptions and wired actions. Most tests
 * call `MakeMedia` first, which sets the track and media that `Add` and `MediaTimes` work on. The
 * media's data is a ten-byte block in memory, and strict memory is on throughout, so a pointer
 * kept across an allocation is likely to show.
 */
#include "host/movies/movies.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/data/references.h"
#include "host/memory/memory.h"
#include "tests/support/atoms.h"

namespace ferrolink::host {
namespace {

using test::Bytes, test::ByteWriter, test::ContainerBytes;

class Movies : public testing::Test {
 protected:
  void MakeMedia(FourCharTag type, int32_t scale) {
    track_ = CreateMovieTrack(movie_.get(), 0, 0, 0);
    // The reference block is freed at the end of this statement, so the media cannot rely on the
    // handle itself. `media_` is null when the creation fails.
    media_ = CreateTrackMedia(track_, type, scale, BlockReference(file_.get()).get(), kBlockReferenceType);
  }

  ResultCode Add(std::vector<SampleRefRecord> runs, uint8_t description = 1) {
    // The description is 16 bytes that all hold the given number, so equal numbers make equal
    // descriptions.
    const UniqueBlock<> block = BlockOf(Bytes(16, description));
    return AddMediaSampleReferenceList(media_, block.get(), runs.size(), runs.data(), nullptr);
  }

  std::vector<TimeValue> MediaTimes(std::vector<TimeValue> times) const {
    for (TimeValue& time : times) time = MediaTimeForTrackTime(time, track_);
    return times;
  }

  // Declared first and so destroyed last: the file and the movie are both made and freed under
  // strict memory.
  const StrictMemory strict_;
  // Each byte equals its offset, so the bytes that are read show where they came from.
  const UniqueBlock<> file_ = BlockOf(Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  const UniqueMovie movie_ = NewMovie();
  Track track_ = nullptr;
  Media media_ = nullptr;
};

// Builds the same samples twice, as runs in the media and as a plain list, and compares each
// search with a walk through the list.
TEST_F(Movies, SearchesAgreeWithAListOfEverySample) {
  struct Sample {
    TimeValue start, duration;
    bool sync;
  };
  MakeMedia(kVideoMediaType, 600);
  std::vector<Sample> samples;
  test::Random random;
  TimeValue end = 0;
  for (int run = 0; run < 40; ++run) {
    const uint32_t duration = random.Between(1, 4), count = random.Between(0, 3);
    // The first three runs have no sync sample, so searches also meet a stretch without one. Flags
    // of 0 mark a sync sample.
    const bool sync = run > 2 && random.Below(3) == 0;
    ASSERT_EQ(Add({{0, 1, duration, count, sync ? uint16_t{0} : kSampleNotSync}}), ResultOK);
    for (uint32_t i = 0; i < count; ++i, end += duration) samples.push_back({end, TimeValue(duration), sync});
  }
  EXPECT_EQ(MediaDuration(media_), end);
  EXPECT_EQ(MediaSamples(media_).SyncSampleCount(), std::ranges::count(samples, true, &Sample::sync));

  // Starts before the first sample and goes on past the last, where nothing may be found.
  for (TimeValue time = -2; time < end + 2; ++time) {
    int32_t number = 0;
    MediaSampleAtTime(media_, time, &number, nullptr, nullptr);
    // Numbers count from 1, so the sample at a time has as its number the count of samples begun
    // by then. With durations 2 and 3, time 2 gives 2. Before the start the count is 0 by itself;
    // from the end on, 0 is expected instead.
    const auto begun = std::ranges::count_if(samples, [&](Sample sample) { return sample.start <= time; });
    ASSERT_EQ(number, time < end ? begun : 0) << time;

    for (int search = 0; search < 8; ++search) {
      // The three bits cover the eight combinations; 5, for example, is a forward search for sync
      // samples that leaves out the time itself.
      const bool forward = search & 1, itself = search & 2, sync = search & 4;
      Sample expected = {kNoTime, 0};
      for (const Sample& sample : samples) {
        // A sample that starts right at `time` counts only when asked for; others must lie on the
        // side searched. Going forward the first match is kept, while going backward later matches
        // replace it, which leaves the nearest one.
        const bool on_the_way = sample.start == time ? itself : (sample.start > time) == forward;
        if (on_the_way && (sample.sync || !sync) && (!forward || expected.start == kNoTime))
          expected = sample;
      }
      // Preset to 0, so a search that finds nothing has to write `kNoTime` itself.
      TimeValue start = 0, duration = 0;
      NextNotableTime(media_,
                      (sync ? kNotableSyncSample : kNotableSample) | (itself ? kNotableTimeItself : 0), time,
                      forward ? kFixedOne : -kFixedOne, &start, &duration);
      ASSERT_EQ(std::pair(start, duration), std::pair(expected.start, expected.duration))
          << time << " " << search;
    }
  }
}

TEST_F(Movies, RunsStayRunsAndEqualDescriptionsAreShared) {
  MakeMedia(kSoundMediaType, 44100);
  Add({{2, 6, 1, 1000000}}, 1);
  Add({{0, 1, 0, 1}, {8, 2, 1152, 1}}, 2);
  Add({{0, 2, 1, 5}}, 1);
  const SampleTable& samples = MediaSamples(media_);
  EXPECT_EQ(MediaSampleCount(media_), 1000007);
  // The million equal samples stay one run; the second call adds two runs and the third adds one.
  EXPECT_EQ(samples.Runs().size(), 4u);
  EXPECT_EQ(samples.DescriptionCount(), 2);
  // The third batch repeats the bytes of the first description, so it gets number 1 again and no
  // third is stored.
  EXPECT_EQ(samples.Runs().back().description, 1);
  // The first run fills times 0 to 999999. Sample 1000001 starts at 1000000 but has no length, so
  // the one after it is found.
  EXPECT_EQ(samples.NumberAt(1000000), 1000002);  // The sample before it takes no time.

  // The size given for sound is that of the run, which is read whole.
  const UniqueBlock<> data(NewMovableBlock(0));
  int32_t count = 0;
  TimeValue start = -1;
  // A limit of one sample does not split the run: time 777 gives the six bytes from offset 2, with
  // the run's start and its full count.
  EXPECT_EQ(ReadMediaSample(media_, data.get(), 0, nullptr, 777, &start, nullptr, nullptr, nullptr, 1, &count,
                            nullptr),
            ResultOK);
  EXPECT_EQ(ContainerBytes(data.get()), (Bytes{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(std::pair(start, count), std::pair(0, 1000000));
}

TEST_F(Movies, SamplesThatWouldOverflowAreRefusedWithTheirBatch) {
  MakeMedia(kVideoMediaType, 1);
  // The durations add up to INT32_MAX + 1, and the first entry, which would fit alone, is refused
  // too.
  EXPECT_EQ(Add({{0, 1, 5, 1}, {0, 1, INT32_MAX - 4, 1}}), ErrTimeOutOfRange);
  EXPECT_EQ(Add({{0, 1, 0x10000, 0x10000}}), ErrTimeOutOfRange);
  // No time at all, but more samples than an int32_t can count.
  EXPECT_EQ(Add({{0, 0, 0, 0x80000000}}), ErrTimeOutOfRange);
  // The duration fits, but the run's size of 0x10000 times 0x10000 bytes is 2^32.
  EXPECT_EQ(Add({{0, 0x10000, 1, 0x10000}}), ErrDataOutOfRange);
  EXPECT_EQ(MediaSampleCount(media_), 0);
  // Fits exactly, which also shows that the refused batches added no time.
  EXPECT_EQ(Add({{0, 1, INT32_MAX, 1}}), ResultOK);
  // The media counts seconds and the movie 600ths of them, so this length overflows once
  // converted.
  EXPECT_EQ(PlaceMediaInTrack(track_, 0, 0, INT32_MAX, kFixedOne), ErrTimeOutOfRange);
  // One second is 600 units, which ends the edit at INT32_MAX + 1.
  EXPECT_EQ(PlaceMediaInTrack(track_, INT32_MAX - 599, 0, 1, kFixedOne), ErrTimeOutOfRange);
  EXPECT_EQ(TrackDuration(track_), 0);
}

TEST_F(Movies, SamplesAreReadOnlyWhereTheFileHoldsThem) {
  MakeMedia(kVideoMediaType, 600);
  // The samples at times 0 to 30 start at offsets 1, 3, 5 and 7. The one at 40 has its second byte
  // past the end of the file, and the one at 50 is far larger than the file.
  Add({{1, 2, 10, 4}, {9, 2, 10, 1}});
  Add({{0, 0x7FFFFFFF, 10, 1}}, 2);
  const struct {
    TimeValue time;
    int32_t max_size, max_samples;
    ResultCode expected;
    Bytes bytes;
  } kCases[] = {{15, 0, 0, ResultOK, {3, 4}},       {15, 0, 9, ResultOK, {3, 4, 5, 6, 7, 8}},
                {15, 5, 9, ResultOK, {3, 4, 5, 6}}, {15, 1, 1, ErrDataOutOfRange, {}},
                {40, 0, 0, ErrEndOfFile, {}},       {50, 0, 0, ErrEndOfFile, {}},
                {60, 0, 0, ErrTimeOutOfRange, {}}};
  // At time 15, no limits give one sample, and up to nine give the three left in the run, not the
  // next run although its data follows on. A size limit of 5 holds two samples; 1 holds none,
  // which is an error. Time 60 is the end of the media.
  for (const auto& [time, max_size, max_samples, expected, bytes] : kCases) {
    const UniqueBlock<> data(NewMovableBlock(0)), description(NewMovableBlock(0));
    EXPECT_EQ(ReadMediaSample(media_, data.get(), max_size, nullptr, time, nullptr, nullptr,
                              description.get(), nullptr, max_samples, nullptr, nullptr),
              expected);
    EXPECT_EQ(ContainerBytes(data.get()), bytes);
    // The description counts only for a successful read.
    EXPECT_TRUE(expected || ContainerBytes(description.get()) == Bytes(16, 1));
  }

  SampleRefRecord64 entries[3];
  int32_t count = 0;
  ReadMediaSampleReferenceList(media_, 25, nullptr, nullptr, nullptr, 3, &count, entries);
  // Time 25 is in the third sample, so the first entry is the two samples left of its run. The
  // second run follows, and the list ends before the run with another description, though there is
  // room.
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(entries[0].data_offset == 5 && entries[0].sample_size == 2 && entries[0].sample_count == 2);
}

TEST_F(Movies, ATrackThatGrowsInPiecesEqualsOnePlacedWhole) {
  MakeMedia(kSoundMediaType, 44100);
  Add({{0, 0, 1152, 100}});
  // An empty placement at 600 leaves a gap ahead of it, which becomes the first edit.
  EXPECT_EQ(PlaceMediaInTrack(track_, 600, 0, 0, kFixedOne), ResultOK);
  for (int frame = 0; frame < 100; ++frame) PlaceMediaInTrack(track_, kNoTime, frame * 1152, 1152, kFixedOne);
  // 115200 samples are 1567.3 units of the movie.
  const std::vector<Edit> expected = {{600, kNoTime, 0, kFixedOne}, {1568, 0, 115200, kFixedOne}};
  // Rounded one by one, 100 pieces of 15.67 units would drift: at 16 each they would make 1600.
  // The pieces have to join into one edit, rounded up once from the whole.
  EXPECT_TRUE(std::ranges::equal(TrackEdits(track_), expected));
  EXPECT_EQ(MovieDuration(movie_.get()), 2168);
  // 2167 is 1567 units into the sound, at 73.5 samples each: 115174.5, cut to 115174. The end
  // itself, 2168, is outside.
  EXPECT_EQ(MediaTimes({-1, 599, 600, 2167, 2168}), (std::vector{kNoTime, kNoTime, 0, 115174, kNoTime}));
  // The media ends at 115200, so there is no sample left to place.
  EXPECT_EQ(PlaceMediaInTrack(track_, kNoTime, 115200, 1, kFixedOne), ErrTimeOutOfRange);
}

TEST_F(Movies, EditsAreCutWhereTimeIsInsertedOrRemoved) {
  MakeMedia(kVideoMediaType, 60);
  Add({{0, 0, 1, 120}});
  // Two seconds at double rate fill 600 units, so five track units pass for one of the media.
  PlaceMediaInTrack(track_, 0, 0, 120, 2 * kFixedOne);
  InsertEmptyTrackTime(track_, 100, 50);
  // The gap splits the edit at 100. Time 150 goes on with 20 where 99 gave 19, and the end moves
  // from 600 to 650.
  EXPECT_EQ(MediaTimes({99, 100, 149, 150, 649, 650}), (std::vector{19, kNoTime, kNoTime, 20, 119, kNoTime}));
  RemoveTrackSegment(track_, 50, 200);
  // The cut takes the rest of the first piece, the gap, and 100 units of the second. What was at
  // 250 is now at 50: (250 - 50) / 5 = 40.
  EXPECT_EQ(MediaTimes({49, 50}), (std::vector{9, 40}));
  // A length beyond the end removes whatever is left, without overflowing.
  RemoveTrackSegment(track_, 100, INT32_MAX);
  EXPECT_EQ(TrackDuration(track_), 100);

  ClearMovieChangedFlag(movie_.get());
  DestroyTrackMedia(media_);
  EXPECT_TRUE(MovieChangedFlag(movie_.get()));
  EXPECT_EQ(TrackDuration(track_), 0);
  // The track has no media now, so the duration is 0 and the error checked next is set.
  EXPECT_EQ(MediaDuration(TrackMedia(track_)), 0);
  EXPECT_EQ(LastMovieError(), ErrBadParameter);
}

TEST_F(Movies, TracksAreLimitedAndAMediaNeedsATimeScale) {
  MakeMedia(kVideoMediaType, 0);
  // A time scale of 0 gives no media, though the track was made. The loop below ends only because
  // a movie refuses tracks at its limit.
  EXPECT_EQ(media_, nullptr);
  while (CreateMovieTrack(movie_.get(), 0, 0, 0)) continue;
  EXPECT_EQ(LastMovieError(), ErrTooManyTracks);
}

TEST_F(Movies, UserDataKeepsItemsByTypeAndIndex) {
  constexpr FourCharTag kName = "\xA9nam"_tag, kPlug = "plug"_tag;
  const UserData list = MovieUserData(movie_.get());
  // Indices count from 1, and writing just past the last item adds one. With no items yet, 2 is
  // too far.
  EXPECT_EQ(WriteUserDataItem(list, "a", 1, kPlug, 2), ErrNoUserDataItem);
  WriteUserDataItem(list, "a", 1, kPlug, 1);
  AddUserDataItem(list, BlockOf(Bytes{'b'}).get(), kPlug);
  // Replaces the "b" that was added as the second item.
  WriteUserDataItem(list, "cd", 2, kPlug, 2);
  AddUserDataTextItem(list, BlockOf(Bytes{0xA9, 'x', 0}).get(), kName, 1, 0);
  // The byte 0xA9 comes out as two bytes of UTF-8, and the closing zero is dropped.
  EXPECT_EQ(UserDataText(list, kName), "\xC2\xA9x");
  EXPECT_EQ(UserDataText(list, kPlug), std::nullopt);
  // 0 starts the walk through the types, and 0 as the answer ends it.
  EXPECT_EQ(NextUserDataType(list, 0), kPlug);
  EXPECT_EQ(NextUserDataType(list, kPlug), kName);
  EXPECT_EQ(NextUserDataType(list, kName), 0u);

  RemoveUserDataItem(list, kPlug, 1);
  const UniqueBlock<> item(NewMovableBlock(0));
  // Removing the first item moves "cd" down to index 1.
  EXPECT_EQ(ReadUserDataItem(list, item.get(), kPlug, 1), ResultOK);
  EXPECT_EQ(ContainerBytes(item.get()), (Bytes{'c', 'd'}));
  RemoveUserDataItem(list, kPlug, 1);
  EXPECT_EQ(RemoveUserDataItem(list, kPlug, 1), ErrNoUserDataItem);
  // With its last item gone, the type is no longer listed.
  EXPECT_EQ(NextUserDataType(list, 0), kName);
}

TEST_F(Movies, SoundDescriptionsTakeExtensions) {
  // 4 + 12 + 2 + 34 bytes make the 52 that the first field states.
  const Bytes fields = ByteWriter().Little32(52).Zeros(12).Little16(1).Zeros(34);
  const UniqueBlock<> block = BlockOf(fields);
  const SoundDescHandle description = HandleOf<SoundDescRecord>(block.get());
  AttachSoundDescriptionExtension(description, BlockOf(Bytes{1}).get(), "othr"_tag);
  AttachSoundDescriptionExtension(description, BlockOf(Bytes{2, 3}).get(), kWaveAtomsSelector);
  const Bytes stored = ContainerBytes(block.get());
  // An extension takes 8 bytes of header and its data: 52 + 9 + 10 = 71. The record's own size is
  // little-endian, while the extensions' sizes are big-endian.
  EXPECT_EQ(LoadLittle32(stored.data()), 71u);
  EXPECT_EQ(Bytes(stored.begin() + 61, stored.end()), ByteWriter().Big32(10).Text("wave").Add({2, 3}).Get());
  EXPECT_TRUE(std::ranges::equal(SoundDescriptionExtension(stored, kWaveAtomsSelector), Bytes{2, 3}));
  // One byte short, the last extension no longer fits, so nothing is returned rather than a part
  // of it.
  EXPECT_TRUE(SoundDescriptionExtension({stored.data(), 70}, kWaveAtomsSelector).empty());
}

TEST_F(Movies, WiredActionsReachTheObserver) {
  std::vector<uint32_t> codes;
  ObserveMovieActions(movie_.get(), [&](uint32_t code) { codes.push_back(code); });
  // The second action has no code, so the run fails there, but the first has already reached the
  // observer.
  const auto actions = NewContainer(
      {Parent(kActionAtom, 1, {Leaf(kActionCodeAtom, 1, BigEndian32({1037}))}), Parent(kActionAtom, 2, {})});
  EXPECT_EQ(ExecuteWiredActions(movie_.get(), 0, actions.get()), ErrAtomNotFound);
  EXPECT_EQ(codes, std::vector{kActionMovieChanged});
}

}  // namespace
}  // namespace ferrolink::host
