// The menu's header names the screen that is open, through presses as a player makes them: the
// three main panels by the menu's own names, the screens opened from the main panel by theirs;
// the main panel's back button leads to the prompt that goes on to leaving the game.
#include "HuntFixture.h"

#include "engine/ui/Widgets.h"

namespace {
using engine::GameObject;

class MenuHeaderTest : public e2e::HuntFixture {
protected:
    MenuHeaderTest() : HuntFixture({.folder = "ws-header", .returningPlayer = true}) {}
    std::string header() {
        GameObject* o = active("HeaderName");
        return o ? o->getComponent<engine::Label>()->text() : "(no header)";
    }
    std::string caption(std::string_view button) {
        GameObject* o = active(button);
        auto* l = o ? o->getComponentInChildren<engine::Label>() : nullptr;
        return l ? l->text() : "(no button)";
    }
};

TEST_F(MenuHeaderTest, TheHeaderNamesTheOpenScreen) {
    ASSERT_TRUE(openMenu());
    EXPECT_EQ(header(), "MAIN MENU");
    EXPECT_EQ(caption("MainMenuBack"), "EXIT");

    const struct {
        const char* press;
        const char* header;
        bool mainBack; // the main panel's back button is in the header
    } steps[] = {
        {"Settings", "SETTINGS", false},      {"ControlsButton", "CONTROLS", false},
        {"PlayerSettingsBack", "SETTINGS", false}, {"Back", "MAIN MENU", true},
        {"Play", "LEVEL SELECTION", false},   {"LevelSelectBack", "MAIN MENU", true},
        {"Shop", "WEAPON SELECTION", false},  {"GunSelectBack", "MAIN MENU", true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.press);
        ASSERT_TRUE(driver->tapNamed(s.press));
        driver->frames(2);
        EXPECT_EQ(header(), s.header);
        EXPECT_EQ(active("MainMenuBack") != nullptr, s.mainBack);
    }

    // Back from the main panel: the prompt, and from it on to the exit confirmation.
    ASSERT_TRUE(driver->tapNamed("MainMenuBack"));
    driver->frames(2);
    ASSERT_NE(active("RateUsPanel"), nullptr);
    ASSERT_TRUE(driver->tapNamed("Leave"));
    driver->frames(2);
    EXPECT_EQ(active("RateUsPanel"), nullptr);
    EXPECT_NE(active("ExitPanel"), nullptr);
}

} // namespace
