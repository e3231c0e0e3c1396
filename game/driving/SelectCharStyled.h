#pragma once
// The styled character picker: the carousel with a centred name and a "Pick" button that loads
// "main-styled-selected-char". The current model is shared by every styled picker and outlives
// the scene, so coming back shows the model picked last; the templates of the last picker created
// are kept for ShowSelectedChar.
#include <string>
#include <vector>

#include "game/driving/CharCarousel.h"

namespace game {

class SelectCharStyled : public CharCarousel {
public:
    static inline int currentChar = 0;
    static inline std::vector<std::string> charsPrefabsAux;

    static constexpr const char* kSelectedScene = "main-styled-selected-char";

protected:
    void awake() override;
    void onGui() override { drawCarousel(currentChar, true); }
    void drawExtra(int width, int height) override;
};

} // namespace game
