// The pickup's data file: the shipped file reads, bad entries are refused naming file, entry and
// field; and the hunt scenes build clean with a vehicle in the garage.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestFolder.h"
#include "content/DrivingTable.h"
#include "content/LevelTable.h"
#include "content/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"
#include "game/state/SavedKeys.h"
#include "support/LogCapture.h"

namespace {

// A valid vehicle entry put in front of the drive cases below; without it they would be refused
// for having no vehicles before their own fault could be reported.
constexpr const char* kVehicle = R"(
[[vehicle]]
name = "Ranger"
price = 1500
paint = [0.6, 0.1, 0.1]
max_torque = 1000
drag = 0.2
)";

TEST(DrivingTableTest, TheShippedFileReads) {
    const auto result = content::loadDrivingTable(content::dataFolder() / "driving.toml");
    ASSERT_TRUE(result) << result.error;
    ASSERT_GE(result.table->vehicles.size(), 1u);
    EXPECT_EQ(result.table->vehicles[0].name, "Ranger");
    EXPECT_FLOAT_EQ(result.table->vehicles[0].maxTorque, 1000);
    EXPECT_FLOAT_EQ(result.table->vehicles[0].drag, 0.2f);
    // Drives are looked up by level number, and a level without one gives null: 21 and 41 have a
    // drive, 22 does not.
    ASSERT_NE(result.table->drive(21), nullptr);
    ASSERT_NE(result.table->drive(41), nullptr);
    EXPECT_EQ(result.table->drive(22), nullptr);
}

// `what` becomes the test's name, `text` is the whole file to parse, and `says` is a part of the
// message that must appear.
struct BadCase {
    const char* what;
    std::string text;
    const char* says;
};
class DrivingTableBadTest : public ::testing::TestWithParam<BadCase> {};

// Looks for a part of the message and not the whole, so a case can leave out the file name or the
// entry when it is about something else.
TEST_P(DrivingTableBadTest, IsRefusedWithTheEntryAndFieldNamed) {
    const auto result = content::parseDrivingTable(GetParam().text, "driving.toml");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find(GetParam().says), std::string::npos) << result.error;
}

// Each text has one fault, so the message can only be about that. Vehicles and drives are named by
// their index from 0 until the level is known: level 61 is out of range and is reported as "drive
// 0", while later faults of a drive with a valid level are reported as "level 5".
INSTANTIATE_TEST_SUITE_P(
    Cases, DrivingTableBadTest,
    ::testing::Values(
        BadCase{"not toml", "[[vehicle\nname=", "driving.toml:"},
        BadCase{"no vehicles", "[[drive]]\nlevel = 3\nstart=[0,0]\npickup=[0,0,0]\nparking=[0,0]\n", "no [[vehicle]] entries"},
        BadCase{"price", "[[vehicle]]\nname=\"A\"\nprice=-5\npaint=[1,1,1]\nmax_torque=1000\ndrag=0.2\n",
                "vehicle 0: field \"price\" must be 0..1000000"},
        BadCase{"paint", "[[vehicle]]\nname=\"A\"\nprice=5\npaint=[1,1]\nmax_torque=1000\ndrag=0.2\n",
                "vehicle 0: field \"paint\" must be a list of 3 numbers"},
        BadCase{"drag", "[[vehicle]]\nname=\"A\"\nprice=5\npaint=[1,1,1]\nmax_torque=1000\ndrag=0\n", "field \"drag\" must be"},
        BadCase{"empty name", "[[vehicle]]\nname=\"\"\nprice=5\npaint=[1,1,1]\nmax_torque=1000\ndrag=0.2\n",
                "field \"name\" is missing or empty"},
        BadCase{"level", std::string(kVehicle) + "[[drive]]\nlevel = 61\nstart=[0,0]\npickup=[0,0,0]\nparking=[0,0]\n",
                "drive 0: field \"level\" must be 1..60"},
        BadCase{"twice", std::string(kVehicle) + "[[drive]]\nlevel=5\nstart=[0,0]\npickup=[0,0,0]\nparking=[0,0]\n" +
                             "[[drive]]\nlevel=5\nstart=[0,0]\npickup=[0,0,0]\nparking=[0,0]\n",
                "level 5: listed twice"},
        BadCase{"far", std::string(kVehicle) + "[[drive]]\nlevel=5\nstart=[0,900]\npickup=[0,0,0]\nparking=[0,0]\n",
                "level 5: field \"start\" must hold numbers -400..400"},
        BadCase{"missing", std::string(kVehicle) + "[[drive]]\nlevel=5\nstart=[0,0]\nparking=[0,0]\n",
                "level 5: field \"pickup\" must be a list of 3 numbers"}),
    [](const auto& param) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "not toml"
        // becomes "not_toml". The names must also differ from each other.
        std::string name = param.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(DrivingSceneTest, HuntScenesBuildCleanWithAVehicleInTheGarage) {
    // Game state outlives an engine within the process, so it is reset before the test and again
    // after it, to keep tests independent of their order.
    game::resetProcess();
    auto prefs = engine::makeMemoryPrefStore();
    // Ownership and selection are stored before the engine exists, so the scenes find vehicle 1
    // owned and selected from their first load.
    prefs->setInt(game::SavedKeys::carOwned(1), 1);
    prefs->setInt(game::SavedKeys::SelectedCar, 1);
    const testing_support::ScopedTestFolder own("ws-drive-scenes");
    const std::filesystem::path& folder = own.path();
    {
        // The engine gets a plain pointer to the store, and its files live in the scoped folder.
        // The inner block destroys the engine before both of them.
        engine::Engine e(engine::EngineDesc{.dataFolder = folder, .prefs = prefs.get()});
        ASSERT_TRUE(content::registerGame(e));
        for (const char* scene : {"DemoScene", "DemoScene 1", "DemoScene 2"}) {
            // A new capture for each scene, so that an error is reported against the scene that
            // logged it.
            testing_support::LogCapture log;
            ASSERT_TRUE(e.loadScene(scene, true)) << scene;
            for (const auto& line : log.lines) EXPECT_NE(line.level, engine::LogLevel::Error) << scene << ": " << line.text;
            EXPECT_TRUE(e.activeScene().checkReferences().empty()) << scene;
            e.run(3, 1.0f / 60);
        }
    }
    game::resetProcess();
}

} // namespace
