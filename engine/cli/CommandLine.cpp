/*
 * Checks output paths and turns the exceptions of a CLI11 parse into an optional exit code and
 * message, leaving the printing and exiting to the caller.
 */
#include "engine/cli/CommandLine.h"

#include <filesystem>
#include <system_error>

namespace engine::cli {

CLI::Validator fileInExistingFolder() {
    return CLI::Validator(
        [](const std::string& file) -> std::string {
            if (file.empty()) return "is empty";
            const std::filesystem::path parent = std::filesystem::path(file).parent_path();
            std::error_code ec;
            // A bare file name has no parent and passes, as it means the current folder. With the
            // error code, a failed lookup counts as no folder instead of throwing.
            if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
                return "the folder " + parent.string() + " does not exist";
            return {};
        },
        "FILE", "in an existing folder");
}

std::optional<Stop> parse(CLI::App& app, int argc, const char* const* argv, const std::function<void()>& check) {
    try {
        app.parse(argc, argv);
        // Inside the try block, so a CLI::ValidationError from a rule across options ends as a
        // usage error too.
        if (check) check();
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so it must be caught first or --help would end with
        // exit code 2.
        return Stop{0, app.help()};
    } catch (const CLI::ParseError& e) {
        const std::string& name = app.get_name();
        return Stop{2, name + ": " + e.what() + "\nusage: " + name + " [OPTIONS]   (" + name + " --help lists them)\n"};
    }
    return std::nullopt;
}

} // namespace engine::cli
