// The scrambled-text format every stored key, value and document goes through.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/SPEncryption.h"

namespace {

const SPEncryption::Key kZeroKey{0, 0, 0, 0};

// Spells bytes the way the text format does, without enciphering: the high half picks a letter
// from K on, the low half one from A on. The digit 9 is byte 0x39, so 3 gives N and 9 gives J, and
// a zero byte gives KA.
std::string letters(const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        out += static_cast<char>('K' + (b >> 4));
        out += static_cast<char>('A' + (b & 15));
    }
    return out;
}

TEST(StoreEncryption, BlockCipherMatchesThePublishedVector) {
    uint32_t v[2] = {0, 0};
    SPEncryption::tea_encrypt(v, kZeroKey);
    EXPECT_EQ(v[0], 0x41EA3A0Au);
    EXPECT_EQ(v[1], 0x94BAA940u);
    // Both functions change the two words in place, so this call starts from the enciphered block
    // just checked.
    SPEncryption::tea_decrypt(v, kZeroKey);
    EXPECT_EQ(v[0], 0u);
    EXPECT_EQ(v[1], 0u);
    // The same block through the text format: big-endian words, then two letters per byte.
    EXPECT_EQ(SPEncryption::encryptString(std::string(8, '\0'), kZeroKey), "OBYKNKKKTEVKUJOA");
}

// A text is filled up with zero bytes to a multiple of eight, then written as two letters per
// byte. Nine characters become 16 bytes and 32 letters, seventeen become 24 bytes and 48 letters;
// an empty text stays empty. From letter 16 on, the original bytes can be read straight off.
TEST(StoreEncryption, OnlyTheFirstEightBytesAreEnciphered) {
    struct Case {
        std::string text;
        std::size_t length;      // letters
        std::string clearTail;   // letters after the enciphered block
    } cases[] = {
        {"", 0, ""},
        {"a", 16, ""},
        {"abc", 16, ""},
        {"12345678", 16, ""},
        {"123456789", 32, "NJ" + std::string("KAKAKAKAKAKAKA")},
        {"score_level_17", 32, letters(std::string("vel_17") + std::string(2, '\0'))},
        {"0123456789abcdef", 32, letters("89abcdef")},
        {std::string(17, 'x'), 48, letters(std::string(9, 'x') + std::string(7, '\0'))},
    };
    for (const Case& c : cases) {
        std::string scrambled = SPEncryption::encryptString(c.text);
        ASSERT_EQ(scrambled.size(), c.length) << c.text;
        if (c.length) {
            EXPECT_EQ(scrambled.substr(16), c.clearTail) << c.text;
            // The plain spelling of the first eight bytes, padded with zeros for short texts, is
            // what must not appear.
            EXPECT_NE(scrambled.substr(0, 16), letters((c.text + std::string(8, '\0')).substr(0, 8)))
                << c.text << ": the first block must be enciphered";
        }
        // Letters come in pairs with 16 possible values each: K to Z for the high half of a byte,
        // A to P for the low half.
        for (std::size_t i = 0; i < scrambled.size(); i += 2) {
            EXPECT_TRUE(scrambled[i] >= 'K' && scrambled[i] <= 'Z') << c.text << " at " << i;
            EXPECT_TRUE(scrambled[i + 1] >= 'A' && scrambled[i + 1] <= 'P') << c.text << " at " << i + 1;
        }
    }
}

TEST(StoreEncryption, PrintableTextsComeBackUnchanged) {
    std::mt19937 random(7);
    // Lengths from 1 to 90 cover texts within one block, texts that end on a block's edge and
    // texts with a long clear tail.
    std::uniform_int_distribution<int> printable(0x20, 0x7E), length(1, 90), word(0, 0x7FFFFFFF);
    for (int i = 0; i < 2000; ++i) {
        std::string text(static_cast<std::size_t>(length(random)), ' ');
        for (char& c : text) c = static_cast<char>(printable(random));
        EXPECT_EQ(SPEncryption::decryptString(SPEncryption::encryptString(text)), text);
        SPEncryption::Key key{uint32_t(word(random)), uint32_t(word(random)), uint32_t(word(random)),
                              uint32_t(word(random))};
        EXPECT_EQ(SPEncryption::decryptString(SPEncryption::encryptString(text, key), key), text);
    }
}

TEST(StoreEncryption, TheBuiltInKeyIsNotTheZeroKey) {
    EXPECT_NE(SPEncryption::encryptString("coins"), SPEncryption::encryptString("coins", kZeroKey));
}

// One byte of 0x80 or more before the first zero byte makes decryptString() give an empty text,
// not the readable part. Texts with letters outside ASCII must therefore be escaped before they
// are scrambled.
TEST(StoreEncryption, AHighByteMakesTheTextUnreadable) {
    const std::string cases[] = {
        "\x80",                    // in the enciphered block
        "abcdefg\xff",             // its last byte
        "abcdefgh\x80",            // first clear byte
        "caf\xc3\xa9",             // UTF-8 letters
        "a long text with one \xc3\xa9 far inside it",
    };
    for (const std::string& text : cases)
        EXPECT_EQ(SPEncryption::decryptString(SPEncryption::encryptString(text)), "") << text;
    // After the first zero byte nothing is looked at.
    EXPECT_EQ(SPEncryption::decryptString(SPEncryption::encryptString(std::string("ab\0\xc3\xa9", 5))), "ab");
}

// Sixteen letters are the eight bytes of one block, the least that can be deciphered. The zeros
// that filled up "12" end the text, so they do not come back with it.
TEST(StoreEncryption, TextsShorterThanOneBlockAreUnreadable) {
    const std::string whole = SPEncryption::encryptString("12");
    for (std::size_t n = 0; n < 16; ++n) EXPECT_EQ(SPEncryption::decryptString(whole.substr(0, n)), "") << n;
    EXPECT_EQ(SPEncryption::decryptString(whole), "12");
    EXPECT_EQ(SPEncryption::decryptString(whole + "Z"), "12") << "a last unpaired letter is ignored";
}

// Whatever the letters are, the result holds only bytes from 1 to 0x7F; an empty result is fine
// too. The junk includes odd lengths, zero bytes and letters outside the two alphabets.
TEST(StoreEncryption, ArbitraryInputNeverYieldsHighBytes) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 64);
    for (int i = 0; i < 5000; ++i) {
        std::string junk(static_cast<std::size_t>(length(random)), '\0');
        for (char& c : junk) c = static_cast<char>(byte(random));
        for (unsigned char c : SPEncryption::decryptString(junk)) ASSERT_TRUE(c > 0 && c < 0x80);
    }
}

} // namespace
