// The picture cache: which names become files, which bytes are stored, and how.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/net/IconCache.h"
#include "support/TestFolder.h"
#include "support/LogCapture.h"

namespace {

// Pixel i gets the red value i * 10, so neighbouring pixels differ and a shifted decode would
// show. The cast wraps for larger pictures: in an 8 by 8 one, pixel 26 gives 260, stored as 4.
std::vector<uint8_t> smallPng(int w = 4, int h = 3) {
    engine::DecodedImage image{.width = w, .height = h, .rgba = {}};
    for (int i = 0; i < w * h; ++i) image.rgba.insert(image.rgba.end(), {uint8_t(i * 10), 80, 160, 255});
    return engine::encodePng(image);
}

// Lists folders as well as files, at every depth. Directory iteration has no fixed order, so the
// result is sorted to make it comparable.
std::vector<std::filesystem::path> listing(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    for (auto& e : std::filesystem::recursive_directory_iterator(folder)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SafeFileKey, OnlyOnePlainComponentIsAccepted) {
    // Each key is paired with whether it must be accepted. The string holding a NUL is given its
    // length, since it would otherwise end at "a" and pass as a good key. The last two rows sit on
    // either side of the length limit: exactly kMaxKeyLength is accepted, one more is not.
    const std::pair<std::string, bool> cases[] = {
        {"com.maker.fishing", true},
        {"com.maker.fishing_2-hd", true},
        {"a", true},
        {"", false},
        {"../../x", false},
        {"..%2F..%2Fx", false},
        {"..", false},
        {".", false},
        {".hidden", false},
        {"com..maker", false},
        {"/etc/passwd", false},
        {"a/b", false},
        {"a\\b", false},
        {"a b", false},
        {std::string("a\0b", 3), false},
        {"a\nb", false},
        {"caf\xc3\xa9", false},
        {std::string(10000, 'a'), false},
        {std::string(engine::kMaxKeyLength, 'a'), true},
        {std::string(engine::kMaxKeyLength + 1, 'a'), false},
    };
    for (const auto& [key, ok] : cases) {
        // Cut to 40 characters so that the very long keys do not flood a failure message.
        SCOPED_TRACE(key.substr(0, 40));
        EXPECT_EQ(engine::safeFileKey(key).has_value(), ok);
    }
}

TEST(DecodePng, RoundTripAndLimits) {
    const auto bytes = smallPng(4, 3);
    ASSERT_FALSE(bytes.empty());
    auto image = engine::decodePng(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 3);
    // 4 by 3 pixels with 4 bytes each make 48.
    ASSERT_EQ(image->rgba.size(), 48u);
    // Byte 4 is the red value of the second pixel, which smallPng() set to 1 * 10.
    EXPECT_EQ(image->rgba[4], 10);

    std::string why;
    // The height of 3 just fits and the width of 4 does not, so one side over its limit is enough
    // for a refusal.
    EXPECT_FALSE(engine::decodePng(bytes, {.maxWidth = 3, .maxHeight = 3}, &why));
    EXPECT_FALSE(why.empty());
    // The limit is one byte below the size of the encoded data.
    EXPECT_FALSE(engine::decodePng(bytes, {.maxBytes = bytes.size() - 1}));
}

TEST(DecodePng, CorruptDataIsRefused) {
    auto bytes = smallPng(8, 8);
    const std::vector<uint8_t> notPng = {'<', 'h', 't', 'm', 'l', '>'};
    auto flipped = bytes;
    flipped[flipped.size() / 2] ^= 0x5a; // breaks a chunk's CRC
    const std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
    // The elements of a braced list must share one type. flipped is not const, so its pointer is
    // cast to match the other two.
    for (const std::vector<uint8_t>* data : {&notPng, static_cast<const std::vector<uint8_t>*>(&flipped), &truncated}) {
        std::string why;
        EXPECT_FALSE(engine::decodePng(*data, {}, &why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(IconCache, StoresCheckedBytesUnderTheKeyWithoutLeftovers) {
    testing_support::ScopedTestFolder temp{"ws-net"};
    // The test does not create "data" itself, so the cache has to, and the listing below can hold
    // only what the cache put there.
    engine::IconCache cache(temp.path() / "data");
    const auto bytes = smallPng();
    EXPECT_FALSE(cache.contains("com.maker.fishing"));
    auto stored = cache.store("com.maker.fishing", bytes);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->width, 4);
    EXPECT_TRUE(cache.contains("com.maker.fishing"));
    // Exactly the downloaded bytes, under <folder>/<package>.png, and no temporary file left.
    const auto file = temp.path() / "data" / "com.maker.fishing.png";
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(listing(temp.path() / "data"), std::vector<std::filesystem::path>{file});
    auto loaded = cache.load("com.maker.fishing");
    ASSERT_TRUE(loaded);
    // Loading decodes the file again, so equal pixels show that the stored copy and the picture
    // returned by store() agree.
    EXPECT_EQ(loaded->rgba, stored->rgba);
}

TEST(IconCache, CorruptPictureWritesNothing) {
    testing_support::ScopedTestFolder temp{"ws-net"};
    testing_support::LogCapture log;
    engine::IconCache cache(temp.path());
    const std::vector<uint8_t> html = {'<', 'h', 't', 'm', 'l', '>', 's', 'i', 't', 'e'};
    EXPECT_FALSE(cache.store("com.maker.fishing", html));
    // An empty listing rules out a temporary file as well as a finished one.
    EXPECT_TRUE(listing(temp.path()).empty());
    EXPECT_TRUE(log.contains("nothing written"));
}

TEST(IconCache, HostileNamesLeaveTheFolderUntouched) {
    testing_support::ScopedTestFolder temp{"ws-net"};
    testing_support::LogCapture log;
    // The folder lies three levels down so that an escape would still land inside the temporary
    // tree, where listing() can see it. From here "../../x" would lead to a/x, and "x/../../y" to
    // a/b/y.
    const auto data = temp.path() / "a" / "b" / "data";
    std::filesystem::create_directories(data);
    engine::IconCache cache(data);
    const auto bytes = smallPng();
    // Joining a folder with an absolute path yields the absolute path alone, so the third name
    // would replace the cache folder altogether. It points into the temporary tree, where a stray
    // file would be found.
    const std::string hostile[] = {"../../x", "..%2F..%2Fx", (temp.path() / "abs").string(), std::string(10000, 'p'),
                                   "..", "x/../../y", ""};
    for (const auto& key : hostile) {
        SCOPED_TRACE(key.substr(0, 40));
        // Each way into the cache is tried with the same key, so none of them can skip the check
        // on names.
        EXPECT_FALSE(cache.pathFor(key));
        EXPECT_FALSE(cache.store(key, bytes));
        EXPECT_FALSE(cache.load(key));
        EXPECT_FALSE(cache.contains(key));
    }
    // Nothing anywhere under the temporary tree but the folders made above.
    EXPECT_EQ(listing(temp.path()), (std::vector<std::filesystem::path>{temp.path() / "a", temp.path() / "a" / "b", data}));
    EXPECT_TRUE(log.contains("refused"));
}

} // namespace
