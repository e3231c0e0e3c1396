/*
 * Builds numbered keys with no separator; a negative number keeps its minus sign.
 */
#include "game/state/SavedKeys.h"

namespace game::SavedKeys {

std::string prefixed(std::string_view prefix, int number) {
    std::string key(prefix);
    key += std::to_string(number);
    return key;
}

} // namespace game::SavedKeys
