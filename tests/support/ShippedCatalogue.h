#pragma once
// The game's own level catalogue (content/data/catalogue.toml), for tests of behaviours that ask
// it: link the content library.
#include <gtest/gtest.h>

#include "content/LevelCatalogueFile.h"

namespace testing_support {

inline void installShippedCatalogue() {
    const content::LevelCatalogueResult result = content::installLevelCatalogue();
    ASSERT_TRUE(result) << result.error;
}

} // namespace testing_support
