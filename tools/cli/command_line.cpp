// The grammar of the command line. Each command's work lies in a file of its own.
#include "tools/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <new>

#include "tools/cli/compress.h"
#include "tools/cli/decompress.h"
#include "tools/cli/demo.h"
#include "tools/cli/export.h"
#include "tools/cli/info.h"
#include "tools/cli/list.h"

namespace ferrolink::cli {
namespace {

constexpr char kImportedFiles[] = "An AVI, MP3, media link or BMP file";

// Adds a command that runs once its options are parsed, and answers where they go.
template <class Options>
std::pair<CLI::App&, Options&> AddCommand(CLI::App& app, const Console& console, const char* name,
                                          const char* summary, void (*run)(const Options&, const Console&)) {
  // The callback keeps a share of the options, so the reference returned here stays good for as
  // long as the app holds the command. The console is captured by reference and must outlive the
  // parsing.
  const auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(name, summary);
  // The callback runs within app.parse, so whatever a command throws passes through the parser to
  // the handlers in Run.
  command->callback([options, run, &console] { run(*options, console); });
  return {*command, *options};
}

void AddList(CLI::App& app, const Console& console) {
  // Both names are bound to references, so the flags added below write into the very options that
  // the callback will read.
  auto [command, options] =
      AddCommand(app, console, "list", "Show the components that the library registers", List);
  command.add_flag("--json", options.json, "Print JSON");
}

void AddOutputOptions(CLI::App& command, OutputOptions& output) {
  command.add_option("-o,--output", output.folder, "The folder to write into")->type_name("DIR")->required();
  command.add_flag("--force", output.force, "Replace files of the names it writes; it removes no other");
}

void AddInfo(CLI::App& app, const Console& console) {
  auto [command, options] = AddCommand(app, console, "info", "Import a file and describe it", Info);
  command.add_option("FILE", options.file, kImportedFiles)->type_name("")->required();
  command.add_flag("--json", options.json, "Print JSON");
}

void AddExport(CLI::App& app, const Console& console) {
  auto [command, options] =
      AddCommand(app, console, "export", "Import a file and write its pictures and its sound", Export);
  command.add_option("FILE", options.file, kImportedFiles)->type_name("")->required();
  AddOutputOptions(command, options.output);
}

void AddCompress(CLI::App& app, const Console& console) {
  auto [command, options] =
      AddCommand(app, console, "compress", "Code BMP pictures as one sequence of frames", Compress);
  // The parser checks only that these values can be read as the fields' types. Their ranges are
  // checked by Compress, which throws a UsageError for a quality above 1024, say.
  command.add_option("--codec", options.codec, "The codec: rle or smc")->type_name("CODE")->required();
  command.add_option("--depth", options.depth, "Bits a pixel; 32 + n for n-bit grey")
      ->type_name("N")
      ->required();
  command.add_option("--quality", options.quality, "0 to 1024, the default")->type_name("0..1024");
  // With N = 3, frames 0, 3 and 6 are key frames; with 0 the first frame alone is one.
  command.add_option("--key-every", options.key_every, "Make every N-th frame a key frame")->type_name("N");
  // Takes one picture or more. Compress opens the first before its loop to get the size and
  // colours of the sequence, and relies on the list not being empty.
  command.add_option("PICTURE", options.files, "The pictures in order")->type_name("")->required();
  AddOutputOptions(command, options.output);
}

void AddDecompress(CLI::App& app, const Console& console) {
  auto [command, options] = AddCommand(app, console, "decompress",
                                       "Draw frame files as pictures, or decode sound packets", Decompress);
  command.add_option("--codec", options.codec, "The codec, such as rle or smc; QDMC for sound")
      ->type_name("CODE")
      ->required();
  // The options from here to the bit rate may be left out as far as the parser is concerned, as
  // frames and sound packets do not need the same ones.
  command.add_option("--size", options.size, "The frames' width and height")->type_name("WxH");
  command.add_option("--depth", options.depth, "Bits a pixel; 32 + n for n-bit grey")->type_name("N");
  command.add_option("--palette", options.palette, "A picture whose colours the indexes take")
      ->type_name("PICTURE");
  command.add_option("--rate", options.sound.rate, "Sound: samples a second")->type_name("HZ");
  command.add_option("--channels", options.sound.channels, "Sound: 1 or 2")->type_name("N");
  command.add_option("--bit-rate", options.sound.bit_rate, "Sound: bits a second")->type_name("BITS");
  command.add_option("FILE", options.files, "The frames in order, or one file of packets")
      ->type_name("")
      ->required();
  AddOutputOptions(command, options.output);
}

void AddDemo(CLI::App& app, const Console& console) {
  auto [command, options] =
      AddCommand(app, console, "demo", "Play the components that have no file form, as pictures", Demo);
  // This command's options are the output options themselves, with no structure around them.
  AddOutputOptions(command, options);
}

// The parser would otherwise answer that a subcommand is required, which hides a mistyped name and does
// not say what the commands are.
void CheckCommandName(const CLI::App& app, const std::vector<std::string>& arguments) {
  // A leading option, such as --help, is left to the parser, which also refuses the ones it does
  // not know.
  if (!arguments.empty() && arguments.front().starts_with('-')) return;
  std::string names;
  // An empty filter gives all the commands in the order they were added; without an argument the
  // call would give those already parsed, and there are none yet.
  for (const CLI::App* command : app.get_subcommands({})) {
    if (!arguments.empty() && command->check_name(arguments.front())) return;
    names += (names.empty() ? "" : ", ") + command->get_name();
  }
  if (arguments.empty()) throw UsageError("name a command: " + names);
  throw UsageError(arguments.front() + " is not a command; the commands are " + names);
}

// Returns the status it was given, so that a handler can report and leave in one statement. The
// hint about --help follows usage errors only.
ExitStatus Report(const Console& console, const std::exception& error, ExitStatus status) {
  console.errors << "ferrolink: " << error.what() << (status == kExitUsage ? " (see --help)\n" : "\n");
  return status;
}

}  // namespace

// Turns every outcome that it handles into a status: 0 for success and for help, 2 for a command
// line that is wrong, 1 for work that failed. The commands are added before the name check, which
// reads their names, and the arguments are reversed after it, since it looks for the command at
// the front: {"info", "a.bmp"} reaches the parser as {"a.bmp", "info"}.
ExitStatus Run(std::vector<std::string> arguments, const Console& console) {
  CLI::App app("Runs the components of Cinevoxel Ferrolink.", "ferrolink");
  // Still needed beside CheckCommandName, which lets through arguments that begin with an option
  // and may name no command at all.
  app.require_subcommand(1);
  // Options begin with '-' on every system: a Windows build would otherwise take an absolute path such as
  // "/clips/a.avi" for an option.
  app.allow_windows_style_options(false);
  AddList(app, console);
  AddInfo(app, console);
  AddExport(app, console);
  AddCompress(app, console);
  AddDecompress(app, console);
  AddDemo(app, console);

  try {
    CheckCommandName(app, arguments);
    std::ranges::reverse(arguments);  // The parser takes them from the back.
    try {
      // Parses and also runs the chosen command, through its callback.
      app.parse(arguments);
    } catch (const CLI::Success& help) {
      // A request for help arrives as an exception that is a ParseError too. Caught here, it
      // prints to the output and goes on to the flush below; the outer handler would report it as
      // bad usage.
      app.exit(help, console.out, console.errors);
    }
    // What could not be written, the help included, fails the command.
    if (!console.out.flush()) throw Failure("cannot write to standard output");
  } catch (const CLI::ParseError& error) {
    return Report(console, error, kExitUsage);
  } catch (const UsageError& error) {
    // Comes from the name check or from a command that finds its options wrong once it runs. It
    // has to stand before the handler for std::exception, which would answer 1 instead of 2.
    return Report(console, error, kExitUsage);
  } catch (const std::bad_alloc&) {
    // What a picture needs is asked of the host, which answers before the work; this is for the rest.
    return Report(console, Failure(DescribeStatus(ErrOutOfMemory)), kExitFailure);
  } catch (const std::exception& error) {
    // Failures of the work itself end here, such as a file that does not exist or an output that
    // cannot be written.
    return Report(console, error, kExitFailure);
  }
  return kExitSuccess;
}

}  // namespace ferrolink::cli
