#include "content/TableReading.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace content::tables {

std::optional<std::string> readTableFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) {
        error = fmt::format("{}: cannot be read (no such file)", file.string());
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = fmt::format("{}: cannot be read (it is not a file)", file.string());
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxTableBytes) {
        error = ec ? fmt::format("{}: cannot be read ({})", file.string(), ec.message())
                   : fmt::format("{}: cannot be read ({} bytes is more than a table may hold, {})", file.string(), size,
                                 kMaxTableBytes);
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        error = fmt::format("{}: cannot be read", file.string());
        return std::nullopt;
    }
    return std::move(text).str();
}

std::optional<toml::table> parseToml(std::string_view text, std::string_view fileName, std::string& error) {
    try {
        return toml::parse(text, fileName);
    } catch (const toml::parse_error& e) {
        error = fmt::format("{}:{}:{}: {}", fileName, e.source().begin.line, e.source().begin.column, e.description());
    } catch (const std::exception& e) {
        error = fmt::format("{}: cannot be parsed ({})", fileName, e.what());
    }
    return std::nullopt;
}

std::string readNumber(const toml::node* node, double low, double high, double& out) {
    if (!node) return "is missing";
    double value = 0;
    if (const auto* integer = node->as_integer()) {
        value = static_cast<double>(integer->get());
    } else if (const auto* floating = node->as_floating_point()) {
        value = floating->get();
    } else {
        return "must be a number";
    }
    if (!std::isfinite(value) || value < low || value > high) return fmt::format("must be {}..{} (got {})", low, high, value);
    out = value;
    return {};
}

std::string readInteger(const toml::node* node, std::int64_t low, std::int64_t high, std::int64_t& out) {
    if (!node) return "is missing";
    const auto* integer = node->as_integer();
    if (!integer) {
        if (const auto* floating = node->as_floating_point())
            return fmt::format("must be a whole number written without a point (got {})", floating->get());
        return "must be an integer";
    }
    const std::int64_t value = integer->get();
    if (value < low || value > high) return fmt::format("must be {}..{} (got {})", low, high, value);
    out = value;
    return {};
}

std::string readText(const toml::node* node, std::size_t maxBytes, std::string& out) {
    if (!node) return "is missing";
    const auto* text = node->as_string();
    if (!text) return "must be a text";
    if (text->get().size() > maxBytes) return fmt::format("is longer than {} bytes", maxBytes);
    out = text->get();
    return {};
}

} // namespace content::tables
