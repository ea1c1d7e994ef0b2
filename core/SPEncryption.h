#pragma once
// The scrambled-text format of everything the game stores (settings keys and
// values, the JSON documents). Stored data of every installed version depends
// on this format and on the key, so neither may change without a migration.
//
// A text of n bytes is padded with zero bytes to L = n rounded up to a multiple
// of 8; only bytes 0..7 are enciphered (TEA, big-endian words); every byte b
// then becomes the letters 'K' + (b >> 4), 'A' + (b & 15). Pure functions.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class SPEncryption {
public:
    using Key = std::array<uint32_t, 4>;

    // 2L upper-case letters; "" for "".
    static std::string encryptString(const std::string& text);
    // The plain text, or "" when the input cannot be read: a byte of 0x80 or
    // above before the first zero byte, or fewer than 16 letters (less than one
    // enciphered block).
    static std::string decryptString(const std::string& text);

    // The same into `out` (its capacity is reused: no allocation once it has
    // grown to the texts in use).
    static void encryptInto(std::string_view text, std::string& out);
    static void decryptInto(std::string_view text, std::string& out);

    // The same with an explicit key (the two above use the store key).
    static std::string encryptString(const std::string& text, const Key& key);
    static std::string decryptString(const std::string& text, const Key& key);
    static void encryptInto(std::string_view text, std::string& out, const Key& key);
    static void decryptInto(std::string_view text, std::string& out, const Key& key);

    // One 64-bit block in place: 32 cycles, delta 0x9E3779B9.
    static void tea_encrypt(uint32_t v[2], const Key& key);
    static void tea_decrypt(uint32_t v[2], const Key& key);
};
