/*
 * Writes a movie's pictures as numbered PNG files and its sound beside them, or a still picture as
 * a single numbered PNG file. `Export` chooses by whether the import gave a movie. In a movie the
 * pictures go first, and a track that fails to decode comes back as a text instead of an
 * exception, so that the sound is still tried. The texts are joined into one `Failure` at the end,
 * while a failure to write ends the run at once.
 */
#include "tools/cli/export.h"

#include "host/movies/video_stream.h"
#include "tools/cli/imported_file.h"
#include "tools/cli/wav_file.h"

namespace ferrolink::cli {
namespace {

// Why a track could not be decoded; empty when it could. It is told once the other tracks are written.
using Problem = std::string;

Problem UnusableTrack(const char* kind, FourCharTag codec, ResultCode status) {
  return std::string(kind) + " track '" + FormatTag(codec) + "': " + DescribeStatus(status);
}

Problem ExportVideo(Media media, NumberedFiles& pictures, const Console& console) {
  host::VideoStream stream(media);
  Progress progress(console, "Pictures", host::MediaSampleCount(media));
  while (!stream.AtEnd()) {
    const ResultCode error = stream.Next();
    if (error == ErrNoCodec) {
      return UnusableTrack("video", host::FirstDescription<ImageDescRecord>(media).codec_type, error);
    }
    // The pictures written before this frame stay in the folder.
    if (error) return "frame " + std::to_string(stream.Number()) + ": " + DescribeStatus(error);
    pictures.AddPicture(stream.Picture());
    progress.Show(stream.Number());
  }
  return {};
}

Problem ExportSound(Media media, const ExportOptions& options, const Console& console) {
  host::SoundStream stream;
  if (const ResultCode error = stream.Open(media)) {
    return UnusableTrack("sound", host::FirstDescription<SoundDescRecord>(media).format, error);
  }
  uint64_t stored_bytes = 0;
  for (const host::SampleRun& run : host::MediaSamples(media).Runs()) stored_bytes += run.bytes;
  WriteSound(stream, stored_bytes, options.file, options.output, console);
  return {};
}

// No importer makes more than one track of a type.
Media MediaOfType(Movie movie, FourCharTag type) {
  for (const Track track : host::MovieTracks(movie)) {
    const Media media = host::TrackMedia(track);
    // A track without samples is passed over, so null means that there is nothing to write for the
    // type.
    if (media && host::MediaType(media) == type && host::MediaSampleCount(media) > 0) return media;
  }
  return nullptr;
}

void ExportMovie(Movie movie, const ExportOptions& options, const Console& console) {
  // A movie with neither kind of track still gets its folder, and counts as a success.
  MakeFolder(options.output);
  NumberedFiles pictures(options.output, kPictureExtension);
  const Media video = MediaOfType(movie, kVideoMediaType);
  const Media sound = MediaOfType(movie, kSoundMediaType);
  const Problem of_video = video ? ExportVideo(video, pictures, console) : Problem();
  const Problem of_sound = sound ? ExportSound(sound, options, console) : Problem();
  if (of_video.empty() && of_sound.empty()) return;
  throw Failure(options.file + ": " + of_video + (of_video.empty() || of_sound.empty() ? "" : "; ") +
                of_sound);
}

}  // namespace

void Export(const ExportOptions& options, const Console& console) {
  const ImportedFile file = ImportFile(options.file);
  if (file.movie) return ExportMovie(file.movie.get(), options, console);
  // Drawn before the folder is made, so a picture that cannot be drawn leaves no empty folder
  // behind.
  const host::UniqueWorld world = DrawImportedPicture(file.picture, options.file);
  MakeFolder(options.output);
  NumberedFiles(options.output, kPictureExtension).AddPicture(*world);
}

}  // namespace ferrolink::cli
