#include "content/RifleTable.h"

#include <fmt/format.h>
#include <fstream>
#include <sstream>
#include <toml++/toml.h>

namespace content {

namespace {
RifleTableResult fail(std::string message) { return {std::nullopt, std::move(message)}; }
} // namespace

RifleTableResult parseRifleTable(std::string_view text, std::string_view fileName) {
    toml::table doc;
    try {
        doc = toml::parse(text, fileName);
    } catch (const toml::parse_error& e) {
        return fail(fmt::format("{}:{}:{}: {}", fileName, e.source().begin.line, e.source().begin.column, e.description()));
    }
    const toml::array* list = doc["rifle"].as_array();
    if (!list || list->size() != 10)
        return fail(fmt::format("{}: needs exactly ten [[rifle]] entries (has {})", fileName, list ? list->size() : 0));
    std::vector<RifleEntry> out;
    int index = 0;
    for (const toml::node& node : *list) {
        const toml::table* t = node.as_table();
        if (!t) return fail(fmt::format("{}: rifle {} is not a table", fileName, index));
        RifleEntry r;
        const auto name = (*t)["name"].value<std::string>();
        if (!name || name->empty()) return fail(fmt::format("{}: rifle {}: field \"name\" is missing", fileName, index));
        r.name = *name;
        auto number = [&](const char* field, int lo, int hi, int& outValue) -> std::optional<std::string> {
            const auto v = (*t)[field].value<int64_t>();
            if (!v || *v < lo || *v > hi)
                return fmt::format("{}: rifle {}: field \"{}\" must be an integer {}..{}", fileName, index, field, lo, hi);
            outValue = static_cast<int>(*v);
            return std::nullopt;
        };
        for (auto [field, lo, hi, slot] : {std::tuple{"price", 0, 10000000, &r.price}, std::tuple{"damage", 0, 100, &r.damage},
                                           std::tuple{"zoom", 0, 100, &r.zoom}, std::tuple{"stability", 0, 100, &r.stability}})
            if (auto error = number(field, lo, hi, *slot)) return fail(*error);
        out.push_back(std::move(r));
        ++index;
    }
    if (out[0].price != 0) return fail(fmt::format("{}: rifle 0: field \"price\" must be 0 (the starting rifle)", fileName));
    return {std::move(out), {}};
}

RifleTableResult loadRifleTable(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(fmt::format("{}: cannot be read", file.string()));
    std::ostringstream text;
    text << in.rdbuf();
    return parseRifleTable(text.str(), file.string());
}

} // namespace content
