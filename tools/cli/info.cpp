/*
 * Tells what a file holds, as JSON or as indented lines. The imported file is first described as
 * one tree of facts, and both forms are printed from that tree, so a fact added there shows in
 * both. The tree keeps its keys in the order in which they are set, which is also the order of the
 * printed lines. The printed labels are made from the keys, so a key's spelling matters to both
 * forms.
 */
#include "tools/cli/info.h"

#include <nlohmann/json.hpp>

#include "host/sound/sound_stream.h"
#include "tools/cli/imported_file.h"

namespace ferrolink::cli {
namespace {

using Facts = nlohmann::ordered_json;

constexpr int kIndentStep = 2;

// The caller passes the codec, since image and sound descriptions hold it in different fields.
Facts DescribeMedia(Media media, FourCharTag codec) {
  return {{"type", FormatTag(host::MediaType(media))},
          {"codec", FormatTag(codec)},
          {"time_scale", host::MediaTimeScale(media)},
          {"duration", host::MediaDuration(media)},
          {"samples", host::MediaSampleCount(media)}};
}

Facts DescribeVideo(Media media) {
  const auto image = host::FirstDescription<ImageDescRecord>(media);
  Facts facts = DescribeMedia(media, image.codec_type);
  facts["width"] = int{image.width};
  facts["height"] = int{image.height};
  facts["depth"] = int{image.depth};
  facts["key_samples"] = host::MediaSamples(media).SyncSampleCount();
  return facts;
}

Facts DescribeSound(Media media) {
  const auto sound = host::FirstDescription<SoundDescRecord>(media);
  Facts facts = DescribeMedia(media, sound.format);
  facts["channels"] = int{sound.channels};
  facts["rate"] = host::SampleRate(sound.sample_rate, host::MediaTimeScale(media));
  return facts;
}

// The first item of each type: a text as it reads, any other item (the settings that a media link gives
// its movie, for one) as its bytes.
Facts DescribeUserData(UserData list) {
  // Made an object outright, because a default value is null: with no user data the JSON then
  // shows an empty group.
  Facts items = Facts::object();
  // Zero both starts and ends the walk, and each type found is what the next call continues from,
  // so the body must leave `type` alone. An item that gives neither text nor bytes is left out.
  for (FourCharTag type = 0; (type = host::NextUserDataType(list, type)) != 0;) {
    if (const auto text = host::UserDataText(list, type)) {
      items[FormatTag(type)] = *text;
    } else if (const auto bytes = host::UserDataBytes(list, type)) {
      items[FormatTag(type)] = FormatBytes(*bytes);
    }
  }
  return items;
}

Facts DescribeMovie(Movie movie) {
  Facts tracks = Facts::array();
  for (const Track track : host::MovieTracks(movie)) {
    const Media media = host::TrackMedia(track);
    // Tracks of other types are left out, so a printed track number counts the tracks shown and
    // may differ from the track's place in the movie.
    if (media && host::MediaType(media) == kVideoMediaType) tracks.push_back(DescribeVideo(media));
    if (media && host::MediaType(media) == kSoundMediaType) tracks.push_back(DescribeSound(media));
  }
  return {{"kind", "movie"},
          {"time_scale", host::MovieTimeScale(movie)},
          {"duration", host::MovieDuration(movie)},
          {"user_data", DescribeUserData(host::MovieUserData(movie))},
          {"tracks", tracks}};
}

Facts DescribePicture(const host::Picture& picture) {
  // The description is reached through two pointers, and the reference holds only while `picture`
  // keeps it.
  const ImageDescRecord& image = **picture.description;
  return {{"kind", "picture"},
          {"codec", FormatTag(image.codec_type)},
          {"width", int{image.width}},
          {"height", int{image.height}},
          {"depth", int{image.depth}}};
}

Facts DescribeFile(const std::string& path) {
  const ImportedFile file = ImportFile(path);
  return file.movie ? DescribeMovie(file.movie.get()) : DescribePicture(file.picture);
}

// A file's texts must not steer the terminal.
std::string Printable(std::string text) {
  // Taken as unsigned: where `char` is signed, the bytes of UTF-8 text from 0x80 up would be
  // negative, count as below a space and be blanked. Line breaks become spaces too, which keeps a
  // fact on one line.
  std::ranges::replace_if(
      text, [](uint8_t code) { return code < ' ' || code == 0x7F; }, ' ');
  return text;
}

// One fact to a line, with groups and the members of lists indented under their names.
void PrintFacts(const Facts& facts, int indent, std::ostream& out) {
  for (const auto& [key, value] : facts.items()) {
    std::string label = std::string(indent, ' ') + key;
    std::ranges::replace(label, '_', ' ');
    if (value.is_array()) {
      // The key "tracks" thus gives "track 1", "track 2" and so on, so a list's key must end in a
      // single plural letter.
      label.pop_back();  // A list's name is a plural.
      for (size_t index = 0; index < value.size(); ++index) {
        out << label << ' ' << index + 1 << '\n';
        PrintFacts(value[index], indent + kIndentStep, out);
      }
    } else if (value.is_object()) {
      // An empty group prints nothing, not even its name.
      if (!value.empty()) out << label << '\n';
      PrintFacts(value, indent + kIndentStep, out);
    } else {
      // A string is printed without the quotes that `dump` would put around it.
      out << label << ": " << (value.is_string() ? Printable(value.get<std::string>()) : value.dump())
          << '\n';
    }
  }
}

}  // namespace

void Info(const InfoOptions& options, const Console& console) {
  const Facts facts = DescribeFile(options.file);
  if (options.json) {
    console.out << facts.dump(2) << '\n';
  } else {
    PrintFacts(facts, 0, console.out);
  }
}

}  // namespace ferrolink::cli
