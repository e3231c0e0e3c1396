/*
 * Turns the command line into one checked set of options. CLI11 writes the values straight into
 * the struct as it parses, ranges and forbidden pairs are declared on the options themselves, and
 * a last check compares two values with each other. The caller gets either filled options or a
 * message with an exit code.
 */
#include "tools/sim/Options.h"

#include "engine/cli/CommandLine.h"

namespace sim {

ParsedOptions parseOptions(int argc, const char* const* argv, int lastLevel) {
    Options o;
    CLI::App cli{"wildscope-sim: runs the game's real scenes headless.", "wildscope-sim"};
    cli.footer("\nModes (one at a time; without one, --scene runs for --frames frames):\n"
               "  --play LEVEL [--to LEVEL]      the bot plays levels and reports each\n"
               "  --bench-frame [--level N] [--animals N] [--frames N]   frame times of a running hunt\n"
               "  --bench-load                   start-up to the first menu frame, hunt scene loads, peak memory\n"
               "  --screenshot FILE [--scene NAME] [--level N] [--frames N]   render offscreen, write a PNG\n"
               "Exits nonzero when a scene fails to build or a played level is lost.\n");
    auto* play = cli.add_option("--play", o.level, "play from this level")->check(CLI::Range(0, lastLevel));
    auto* to = cli.add_option("--to", o.to, "play up to this level (at least --play's)")->check(CLI::Range(0, lastLevel))->needs(play);
    auto* benchFrame = cli.add_flag("--bench-frame", o.benchFrame, "time the frames of a running hunt");
    auto* benchLoad = cli.add_flag("--bench-load", o.benchLoad, "time start-up and hunt scene loads");
    auto* screenshot = cli.add_option("--screenshot", o.screenshot, "render offscreen and write this PNG (its folder must exist)")
                           ->check(engine::cli::fileInExistingFolder());
    auto* level = cli.add_option("--level", o.level, "the running level")->check(CLI::Range(0, lastLevel));
    auto* scene = cli.add_option("--scene", o.scene, "the scene to run (default: the hunt scene of --level)");
    auto* frames = cli.add_option("--frames", o.frames, "frames to run, time or render before the picture")
                       ->check(CLI::Range(1, 1000000));
    cli.add_option("--animals", o.animals, "extra patrolling animals for --bench-frame")
        ->check(CLI::Range(0, 5000))
        ->needs(benchFrame);
    cli.add_option("--content", o.contentFolder, "read the game's data from this folder")->check(CLI::ExistingDirectory);
    // CLI11 applies an exclusion in both directions, so each pair is named once and the lines
    // below leave out those already covered here.
    play->excludes(benchFrame)->excludes(benchLoad)->excludes(screenshot)->excludes(level)->excludes(scene)->excludes(frames);
    benchLoad->excludes(benchFrame)->excludes(screenshot)->excludes(level)->excludes(scene)->excludes(frames);
    benchFrame->excludes(screenshot)->excludes(scene);
    (void)to;
    // This rule needs both values, so no check on a single option can hold it: --play 5 --to 3 is
    // refused, --play 5 --to 5 passes.
    const auto stop = engine::cli::parse(cli, argc, argv, [&] {
        if (o.to && *o.to < o.level)
            throw CLI::ValidationError("--to", "must be at least the level of --play (" + std::to_string(o.level) + ")");
    });
    if (stop) return {std::nullopt, stop->exitCode, std::move(stop->message)};
    // --play and --level fill the same field, which also has a default, so its value cannot tell
    // whether --play was given; the count can.
    o.play = cli.count("--play") > 0;
    return {std::move(o), 0, {}};
}

} // namespace sim
