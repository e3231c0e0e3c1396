/*
 * Turns the text of the driving table into vehicles and drives, or into one message about the
 * first thing wrong. The Entry helpers check each field and throw Failure, which parseDrivingTable
 * catches, so callers see a result and not that exception. Vehicles are required, while the drives
 * may be absent.
 */
#include "content/DrivingTable.h"

#include <cmath>
#include <fmt/format.h>

#include "content/TableReading.h"

namespace content {

// Also called during parsing, on the half-filled table, to spot a level listed twice.
const DriveEntry* DrivingTable::drive(int level) const { return game::findDriveRoute(drives, level); }

namespace {

// Bounds each number on its own, so a point on the diagonal may be about 566 m away. All three
// pickup numbers share this limit.
constexpr float kReach = 400; // metres from the stand

// Not derived from std::exception: a handler for that type would not catch it.
struct Failure {
    std::string message;
};

// Reads numbers from one entry, naming it in every error.
class Entry {
public:
    // Keeps a reference to the table, so the parsed document must outlive the entry.
    Entry(const toml::table& table, std::string where) : m_table(table), m_where(std::move(where)) {}

    double number(const char* field, double lo, double hi) const {
        const auto v = m_table[field].value<double>();
        if (!v) throw Failure{fmt::format("{}: field \"{}\" is missing or not a number", m_where, field)};
        // The finite test is needed because TOML allows nan, and a nan compares false against both
        // bounds and would pass them.
        if (!std::isfinite(*v) || *v < lo || *v > hi)
            throw Failure{fmt::format("{}: field \"{}\" must be {}..{} (got {})", m_where, field, lo, hi, *v)};
        return *v;
    }
    int integer(const char* field, int64_t lo, int64_t hi) const {
        const auto v = m_table[field].value<int64_t>();
        if (!v) throw Failure{fmt::format("{}: field \"{}\" is missing or not an integer", m_where, field)};
        if (*v < lo || *v > hi) throw Failure{fmt::format("{}: field \"{}\" must be {}..{} (got {})", m_where, field, lo, hi, *v)};
        // The cast cannot lose anything as long as the bounds passed in fit an int; the largest
        // used here is 1000000.
        return static_cast<int>(*v);
    }
    std::vector<float> numbers(const char* field, size_t count, double lo, double hi) const {
        const toml::array* a = m_table[field].as_array();
        // The exact length is what lets callers index the result without checking its size.
        if (!a || a->size() != count)
            throw Failure{fmt::format("{}: field \"{}\" must be a list of {} numbers", m_where, field, count)};
        std::vector<float> out;
        for (const toml::node& n : *a) {
            const auto v = n.value<double>();
            if (!v || !std::isfinite(*v) || *v < lo || *v > hi)
                throw Failure{fmt::format("{}: field \"{}\" must hold numbers {}..{}", m_where, field, lo, hi)};
            out.push_back(static_cast<float>(*v));
        }
        return out;
    }
    std::string text(const char* field) const {
        const auto v = m_table[field].value<std::string>();
        if (!v || v->empty()) throw Failure{fmt::format("{}: field \"{}\" is missing or empty", m_where, field)};
        return *v;
    }

private:
    const toml::table& m_table;
    std::string m_where;
};

const toml::table& tableAt(const toml::node& node, const std::string& where) {
    const toml::table* t = node.as_table();
    if (!t) throw Failure{fmt::format("{}: is not a table", where)};
    return *t;
}

} // namespace

DrivingTableResult parseDrivingTable(std::string_view text, std::string_view fileName) {
    std::string error;
    const std::optional<toml::table> parsed = tables::parseToml(text, fileName, error);
    if (!parsed) return {std::nullopt, error};
    const toml::table& doc = *parsed;
    try {
        DrivingTable table;
        const toml::array* vehicles = doc["vehicle"].as_array();
        if (!vehicles || vehicles->empty()) throw Failure{fmt::format("{}: no [[vehicle]] entries", fileName)};
        int n = 0;
        for (const toml::node& node : *vehicles) {
            // Counts from 0, so the number in an error is also the vehicle's index in the finished
            // list.
            const std::string where = fmt::format("{}: vehicle {}", fileName, n++);
            const Entry e(tableAt(node, where), where);
            VehicleEntry v;
            v.name = e.text("name");
            v.price = e.integer("price", 0, 1000000);
            const auto paint = e.numbers("paint", 3, 0, 1);
            v.paint = {paint[0], paint[1], paint[2]};
            v.maxTorque = static_cast<float>(e.number("max_torque", 100, 10000));
            v.drag = static_cast<float>(e.number("drag", 0.01, 10));
            table.vehicles.push_back(std::move(v));
        }
        // No "drive" key leaves the list empty, but a key of another type is an error.
        if (const toml::node* drives = doc.get("drive")) {
            const toml::array* list = drives->as_array();
            if (!list) throw Failure{fmt::format("{}: \"drive\" must be a list of [[drive]] tables", fileName)};
            int position = 0;
            for (const toml::node& node : *list) {
                const std::string at = fmt::format("{}: drive {}", fileName, position++);
                const toml::table& t = tableAt(node, at);
                // The level is not known yet, so this one read is named by position. A second
                // entry without a level is reported as "drive 1"; once its level reads as 7, later
                // errors say "level 7".
                const int level = Entry(t, at).integer("level", 1, 60);
                const std::string where = fmt::format("{}: level {}", fileName, level);
                // Must come before the push below, or the entry would find itself.
                if (table.drive(level)) throw Failure{fmt::format("{}: listed twice", where)};
                const Entry e(t, where);
                DriveEntry d;
                d.level = level;
                const auto start = e.numbers("start", 2, -kReach, kReach);
                const auto pickup = e.numbers("pickup", 3, -kReach, kReach);
                const auto parking = e.numbers("parking", 2, -kReach, kReach);
                d.start = {start[0], start[1]};
                d.pickup = {pickup[0], pickup[1], pickup[2]};
                d.parking = {parking[0], parking[1]};
                table.drives.push_back(d);
            }
        }
        return {std::move(table), {}};
    } catch (const Failure& f) {
        // The partly filled table is dropped: the caller gets a complete table or a message, not
        // both.
        return {std::nullopt, f.message};
    }
}

DrivingTableResult loadDrivingTable(const std::filesystem::path& file) { return tables::loadTable(file, parseDrivingTable); }

} // namespace content
