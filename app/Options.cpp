/*
 * Turns the command line into either a filled Options value or a text and exit code for the caller
 * to print and return. parseOptions binds the options to the fields of one Options object, so a
 * field keeps its default when its option is not given, and value checks run during the parse. The
 * help footer is put together before parsing, from the fixed controls table and a saves line that
 * looks up the default data folder at run time.
 */
#include "app/Options.h"

#include "engine/cli/CommandLine.h"
#include "engine/prefs/PrefStore.h"

namespace app {
namespace {

// The defaults of the desktop controls (look-and-feel: "Controls on a desktop").
constexpr const char* kControls = R"(Controls (defaults; remap them in the game's settings):
  action        mouse and keyboard              controller
  look          mouse (pointer locked)          right stick
  scoped look   as look, scaled to the zoom     as look
  fire          left button, Space              right trigger
  scope         right button (hold)             left trigger
  zoom          wheel, + and -                  bumpers
  pause / back  Escape                          Start / B
  fullscreen    F11                             -
  menus         mouse, Tab and arrows, Enter    D-pad or left stick, A to choose, B to go back
)";

// An empty default folder drops only the ", here ..." part, so the sentence still reads whole.
// With the folder /data/ws the text goes on ", here /data/ws; --data-folder DIR ...".
std::string savesText() {
    const std::filesystem::path folder = engine::defaultDataFolder();
    return "Saves: progress and settings are kept in $XDG_DATA_HOME/wildscope (~/.local/share/wildscope when "
           "XDG_DATA_HOME is not set)" +
           (folder.empty() ? std::string() : ", here " + folder.string()) + "; --data-folder DIR keeps them elsewhere.\n";
}

} // namespace

ParsedOptions parseOptions(int argc, const char* const* argv, bool glesByDefault) {
    Options o;
    // Set before the flag is bound and parsed, so the build's default holds until --gles or
    // --no-gles replaces it.
    o.gles = glesByDefault;
    CLI::App cli{"Wildscope: take a scoped rifle into the hunting grounds.", "wildscope"};
    cli.footer(std::string("\n") + kControls + "\n" + savesText());
    cli.add_option("--scene", o.scene, "start from this scene instead of the game's first");
    // The option is kept in a variable because --frames and --tap name it in needs(): giving
    // either without --screenshot is a usage error.
    auto* screenshot = cli.add_option("--screenshot", o.screenshot,
                                      "render offscreen, write this PNG and exit (its folder must exist)")
                           ->check(engine::cli::fileInExistingFolder());
    cli.add_option("--frames", o.frames, "frames to run before a --screenshot")->check(CLI::Range(1, 100000))->needs(screenshot);
    cli.add_option("--tap", o.taps, "press this widget on the way (frame 10, 30, ...)")->needs(screenshot);
    cli.add_option("--width", o.width, "window or capture width")->check(CLI::Range(64, 16384));
    cli.add_option("--height", o.height, "window or capture height")->check(CLI::Range(64, 16384));
    // The field's default of -1 is outside this range. Only values from the command line are
    // checked, so -1 still tells play() to leave the quality level alone.
    cli.add_option("--quality", o.quality, "graphics quality level")->check(CLI::Range(0, 2));
    // The range starts at 1, so a seed of 0 in Options can only mean that none was given.
    cli.add_option("--seed", o.seed, "random seed (default: from the clock; captures use 1)")
        ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{0x7fffffff}));
    cli.add_flag("--fullscreen", o.fullscreen, "start fullscreen (F11 switches)");
    cli.add_flag("--gles,!--no-gles", o.gles, "draw through OpenGL ES 3.0, the phones' renderer");
    cli.add_option("--data-folder", o.dataFolder, "keep saves in this folder");
    cli.add_option("--content", o.contentFolder, "read the game's data (levels.toml, ...) from this folder")
        ->check(CLI::ExistingDirectory);
    // A request for help ends here too, with exit code 0; the partly filled Options is dropped.
    if (auto stop = engine::cli::parse(cli, argc, argv)) return {std::nullopt, stop->exitCode, std::move(stop->message)};
    return {std::move(o), 0, {}};
}

} // namespace app
