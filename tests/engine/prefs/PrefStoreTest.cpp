// Behaviour every preference store shares, run on the memory store and on the SQLite store.
// For the SQLite store each check is repeated on a reopened store, so what was read back is what
// reached the file.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "PrefTestSupport.h"
#include "engine/prefs/PrefStore.h"

namespace {

using engine::PrefStore;
using prefs_test::LogCapture;
using prefs_test::TempFolder;

// Holds the memory store and the SQLite store to one set of rules for values, keys, types and
// deletion, through the shared PrefStore interface. A test writes through store(), requires each
// write to be acknowledged, and usually passes its reads as a callable to
// checkNowAndAfterReopen(). For SQLite that call replaces the fixture's store with one opened from
// the same folder, so later writes in the test build on what was loaded from the file.
enum class StoreKind { Memory, Sqlite };

class PrefStoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
    // Each test gets its own fixture and so an empty folder; the memory store leaves it unused. A
    // fatal failure here keeps the test body from running.
    void SetUp() override {
        m_store = GetParam() == StoreKind::Memory ? engine::makeMemoryPrefStore() : engine::openSqlitePrefStore(m_folder.path());
        ASSERT_NE(m_store, nullptr);
    }

    // The reference is valid only until the next checkNowAndAfterReopen(), which may destroy the
    // store behind it.
    PrefStore& store() { return *m_store; }

    // Runs `check` on the store, then (SQLite only) on the store reopened from its file.
    template <class Check> void checkNowAndAfterReopen(Check check) {
        {
            SCOPED_TRACE("live store");
            // The check runs twice for SQLite, so it should only read: a change made here would be
            // seen by the second pass.
            check(*m_store);
        }
        if (GetParam() == StoreKind::Memory) return;
        // Closed first, because a plain assignment would open the new store while the old one
        // still held the file.
        m_store.reset();
        LogCapture log;
        m_store = engine::openSqlitePrefStore(m_folder.path());
        ASSERT_NE(m_store, nullptr);
        // The text is evaluated only when the expectation fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(log.lines.empty()) << log.lines.front().text;
        SCOPED_TRACE("reopened store");
        check(*m_store);
    }

    // Declared before the store and therefore destroyed after it: the store closes its file before
    // the folder is removed.
    TempFolder m_folder;
    std::unique_ptr<PrefStore> m_store;
};

TEST_P(PrefStoreContract, IntegersRoundTrip) {
    const std::vector<int> values = {0, 1, -1, 42, 1000000, INT_MAX, INT_MIN};
    for (size_t i = 0; i < values.size(); ++i) ASSERT_TRUE(store().setInt("int" + std::to_string(i), values[i]));
    checkNowAndAfterReopen([&](PrefStore& s) {
        for (size_t i = 0; i < values.size(); ++i) {
            // The fallback 12345 is not among the values, so a missing key cannot pass as a stored
            // 0.
            EXPECT_EQ(s.getInt("int" + std::to_string(i), 12345), values[i]) << "value " << values[i];
        }
    });
}

TEST_P(PrefStoreContract, TextRoundTripsByteForByte) {
    // The text with a NUL needs its length of 10, or the string would end after "nul". One literal
    // is split before "de" because those letters would otherwise be read as part of the hex
    // escape. The last value is larger than SQLite's biggest page of 65536 bytes, so it has to
    // span several.
    const std::vector<std::string> values = {
        "",
        "plain",
        "it's \"quoted\"; DROP TABLE prefs; --",
        "\xc3\xbcnic\xc3\xb8" "de \xe2\x9c\x93",
        std::string("nul\0inside", 10),
        "\xff\xfe not valid UTF-8",
        "123", // looks like a number, stays text
        std::string(100000, 'w'),
    };
    for (size_t i = 0; i < values.size(); ++i) ASSERT_TRUE(store().setString("text" + std::to_string(i), values[i]));
    checkNowAndAfterReopen([&](PrefStore& s) {
        for (size_t i = 0; i < values.size(); ++i) {
            const std::string key = "text" + std::to_string(i);
            EXPECT_TRUE(s.hasKey(key)) << key;
            EXPECT_EQ(s.getString(key, "fallback"), values[i]) << key;
            // SQLite would convert the text 123 to a number if asked for an integer; the fallback
            // shows that the stored type is checked first.
            EXPECT_EQ(s.getInt(key, -7), -7) << key << ": text never reads as an integer";
        }
    });
}

TEST_P(PrefStoreContract, KeysAreExactAndCaseSensitive) {
    // Pairs that a sloppy store (prefix match, case folding, trimming, C-string keys) would mix up.
    const std::vector<std::string> keys = {
        "Weapons1", "Weapons10", "Weapons", "Coins", "coins", "COINS", "Coins ", " Coins",
        "Level_1", "Level1", "", " ", std::string("a\0b", 3), std::string("a", 1),
        "\xc3\xa9" /* e-acute, composed */, "e\xcc\x81" /* e + combining acute */,
    };
    // Each value is the key's index plus 100, so a mix-up shows which key won: with case folding,
    // Coins would read 105, written last by COINS, instead of its own 103.
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(store().setInt(keys[i], static_cast<int>(i) + 100));
    checkNowAndAfterReopen([&](PrefStore& s) {
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(s.getInt(keys[i], -1), static_cast<int>(i) + 100) << "key '" << keys[i] << "'";
        }
        EXPECT_FALSE(s.hasKey("Weapons100"));
        EXPECT_FALSE(s.hasKey("cOins"));
    });
    // Both deleted keys have close neighbours: Weapons1 is a prefix of Weapons10, and coins
    // differs from Coins and COINS only in case. The numbers below are again index plus 100.
    ASSERT_TRUE(store().deleteKey("Weapons1"));
    ASSERT_TRUE(store().deleteKey("coins"));
    checkNowAndAfterReopen([&](PrefStore& s) {
        EXPECT_FALSE(s.hasKey("Weapons1"));
        EXPECT_FALSE(s.hasKey("coins"));
        EXPECT_EQ(s.getInt("Weapons10"), 101);
        EXPECT_EQ(s.getInt("Weapons"), 102);
        EXPECT_EQ(s.getInt("Coins"), 103);
        EXPECT_EQ(s.getInt("COINS"), 105);
    });
}

TEST_P(PrefStoreContract, MissingKeysReadAsTheFallback) {
    // One unrelated key is present, so the misses below come from a store that is not empty.
    ASSERT_TRUE(store().setInt("Coins", 5));
    EXPECT_FALSE(store().hasKey("Missing"));
    EXPECT_EQ(store().getInt("Missing"), 0);
    EXPECT_EQ(store().getInt("Missing", 77), 77);
    EXPECT_EQ(store().getString("Missing"), "");
    EXPECT_EQ(store().getString("Missing", "none yet"), "none yet");
    EXPECT_FALSE(store().hasKey("Missing")) << "a read must not create the key";
}

TEST_P(PrefStoreContract, WrongTypeReadsAsTheFallback) {
    ASSERT_TRUE(store().setInt("Number", 5));
    ASSERT_TRUE(store().setString("Word", "five"));
    checkNowAndAfterReopen([](PrefStore& s) {
        // The key counts as present whatever its type, so hasKey() alone does not tell whether a
        // getter will return the stored value or the fallback.
        EXPECT_TRUE(s.hasKey("Number"));
        EXPECT_TRUE(s.hasKey("Word"));
        EXPECT_EQ(s.getString("Number", "fb"), "fb");
        EXPECT_EQ(s.getInt("Word", 9), 9);
        EXPECT_EQ(s.getInt("Number", 9), 5);
        EXPECT_EQ(s.getString("Word", "fb"), "five");
    });
}

TEST_P(PrefStoreContract, SettingTheOtherTypeReplacesTheValue) {
    ASSERT_TRUE(store().setInt("Slot", 3));
    ASSERT_TRUE(store().setString("Slot", "three"));
    checkNowAndAfterReopen([](PrefStore& s) {
        // A key holds one value of one type: after the text is set, the integer read gives -1, not
        // the earlier 3.
        EXPECT_EQ(s.getString("Slot"), "three");
        EXPECT_EQ(s.getInt("Slot", -1), -1);
    });
    // For SQLite this second change of type is made on the reopened store, so it replaces a value
    // that came from the file.
    ASSERT_TRUE(store().setInt("Slot", 4));
    checkNowAndAfterReopen([](PrefStore& s) {
        EXPECT_EQ(s.getInt("Slot", -1), 4);
        EXPECT_EQ(s.getString("Slot", "gone"), "gone");
    });
}

TEST_P(PrefStoreContract, OverwritesKeepTheLastValue) {
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(store().setInt("Coins", i * 10));
    ASSERT_TRUE(store().setString("Name", "first"));
    ASSERT_TRUE(store().setString("Name", "second"));
    // Writing the same value again must be acknowledged like any other write, even though nothing
    // changes.
    ASSERT_TRUE(store().setInt("Same", 8));
    ASSERT_TRUE(store().setInt("Same", 8));
    checkNowAndAfterReopen([](PrefStore& s) {
        // The last of the 20 writes is 19 * 10.
        EXPECT_EQ(s.getInt("Coins"), 190);
        EXPECT_EQ(s.getString("Name"), "second");
        EXPECT_EQ(s.getInt("Same"), 8);
    });
}

TEST_P(PrefStoreContract, DeleteKeyRemovesOnlyThatKey) {
    ASSERT_TRUE(store().setInt("Keep", 1));
    ASSERT_TRUE(store().setString("Drop", "x"));
    ASSERT_TRUE(store().deleteKey("Drop"));
    ASSERT_TRUE(store().deleteKey("NeverSet")) << "deleting a missing key is not an error";
    checkNowAndAfterReopen([](PrefStore& s) {
        EXPECT_FALSE(s.hasKey("Drop"));
        EXPECT_EQ(s.getString("Drop", "fb"), "fb");
        EXPECT_EQ(s.getInt("Keep"), 1);
    });
}

TEST_P(PrefStoreContract, DeleteAllErasesEveryKeyAndTheStoreStaysUsable) {
    for (int i = 0; i < 50; ++i) {
        const std::string key = "Key" + std::to_string(i);
        // Odd numbers are stored as integers and even ones as text, so the erase has to cover both
        // types.
        ASSERT_TRUE(i % 2 ? store().setInt(key, i) : store().setString(key, "v" + std::to_string(i)));
    }
    ASSERT_TRUE(store().deleteAll());
    checkNowAndAfterReopen([](PrefStore& s) {
        for (int i = 0; i < 50; ++i) EXPECT_FALSE(s.hasKey("Key" + std::to_string(i))) << i;
    });
    ASSERT_TRUE(store().deleteAll()) << "deleting everything twice is fine";
    // Reuses an erased key: Key3 must come back with the new value alone, while Key4 stays gone
    // and shows that the write revives nothing.
    ASSERT_TRUE(store().setInt("Key3", 33));
    checkNowAndAfterReopen([](PrefStore& s) {
        EXPECT_EQ(s.getInt("Key3"), 33);
        EXPECT_FALSE(s.hasKey("Key4"));
    });
}

// The generator ends test names in the store kind instead of an index, as in
// Stores/PrefStoreContract.IntegersRoundTrip/Sqlite. A new kind needs its own name here, since
// names must be unique.
INSTANTIATE_TEST_SUITE_P(Stores, PrefStoreContract, ::testing::Values(StoreKind::Memory, StoreKind::Sqlite),
                         [](const ::testing::TestParamInfo<StoreKind>& param) {
                             return param.param == StoreKind::Memory ? "Memory" : "Sqlite";
                         });

} // namespace
