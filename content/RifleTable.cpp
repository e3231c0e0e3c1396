/*
 * Parses the shop's rifles from TOML into a list whose order is the rifle index, refusing the
 * whole file at the first bad entry. parseRifleTable fixes the count before it reads the entries,
 * checks each name and the four numbers beside it, and tests the price of the starting rifle last.
 */
#include "content/RifleTable.h"

#include <fmt/format.h>
#include <tuple>

#include "content/TableReading.h"

namespace content {

namespace {
RifleTableResult fail(std::string message) { return {std::nullopt, std::move(message)}; }
} // namespace

RifleTableResult parseRifleTable(std::string_view text, std::string_view fileName) {
    std::string error;
    const std::optional<toml::table> doc = tables::parseToml(text, fileName, error);
    if (!doc) return fail(error);
    const toml::array* list = (*doc)["rifle"].as_array();
    // list is null when "rifle" is absent or not an array; the message then reports 0 entries.
    if (!list || list->size() != 10)
        return fail(fmt::format("{}: needs exactly ten [[rifle]] entries (has {})", fileName, list ? list->size() : 0));
    std::vector<RifleEntry> out;
    int index = 0;
    for (const toml::node& node : *list) {
        const toml::table* t = node.as_table();
        if (!t) return fail(fmt::format("{}: rifle {} is not a table", fileName, index));
        RifleEntry r;
        if (auto why = tables::readText(t->get("name"), 64, r.name); !why.empty() || r.name.empty())
            return fail(fmt::format("{}: rifle {}: field \"name\" {}", fileName, index, why.empty() ? "is empty" : why));
        // Each slot points into r, so this loop has to finish before r is moved into out. The four
        // tuples share one type, which the braced list requires.
        for (auto [field, lo, hi, slot] : {std::tuple{"price", 0, 10000000, &r.price}, std::tuple{"damage", 0, 100, &r.damage},
                                           std::tuple{"zoom", 0, 100, &r.zoom}, std::tuple{"stability", 0, 100, &r.stability}}) {
            int64_t value = 0;
            if (auto why = tables::readInteger(t->get(field), lo, hi, value); !why.empty())
                return fail(fmt::format("{}: rifle {}: field \"{}\" {}", fileName, index, field, why));
            *slot = static_cast<int>(value);
        }
        out.push_back(std::move(r));
        ++index;
    }
    // out[0] exists because the count was checked to be ten.
    if (out[0].price != 0) return fail(fmt::format("{}: rifle 0: field \"price\" must be 0 (the starting rifle)", fileName));
    return {std::move(out), {}};
}

RifleTableResult loadRifleTable(const std::filesystem::path& file) { return tables::loadTable(file, parseRifleTable); }

} // namespace content
