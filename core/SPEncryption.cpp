/*
 * Turns text into letters fit for storing, and back again. The real work is in the encryptInto and
 * decryptInto overloads that take a key; the ones without a key pass kStoreKey, and the
 * string-returning forms wrap them around a fresh string. Nothing is kept between calls, so the
 * two directions agree only through the key, the byte order of the words and the two base letters.
 * A change to one of these on one side alone makes stored text unreadable.
 */
#include "core/SPEncryption.h"

#include <cstddef>

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;
constexpr int kCycles = 32;
constexpr std::size_t kBlock = 8;

// The -1 for any other character is what isKeyText looks for; keyFromText does not test for it and
// relies on being given digits.
constexpr int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

template <std::size_t N>
constexpr bool isKeyText(const char (&text)[N]) {
    // N counts the closing zero, so 32 digits arrive as an array of 33. Testing this first also
    // keeps the loop inside a shorter array.
    if (N != 33) return false;
    for (std::size_t i = 0; i < 32; ++i)
        if (hexDigit(text[i]) < 0) return false;
    return true;
}

// 32 hex digits, most significant first: k0 is the first eight digits.
template <std::size_t N>
constexpr SPEncryption::Key keyFromText(const char (&text)[N]) {
    SPEncryption::Key key{};
    // Each digit pushes the earlier ones up four bits, so eight digits fill one word: "0000001f"
    // gives 0x1f.
    for (std::size_t i = 0; i < 32; ++i) key[i / 8] = (key[i / 8] << 4) | static_cast<uint32_t>(hexDigit(text[i]));
    return key;
}

#ifdef VELVO_STORE_KEY
static_assert(isKeyText(VELVO_STORE_KEY), "VELVO_STORE_KEY must be exactly 32 hex digits");
constexpr SPEncryption::Key kStoreKey = keyFromText(VELVO_STORE_KEY);
#else
// Fixed for the life of the installed game: every stored value depends on it.
constexpr SPEncryption::Key kStoreKey = keyFromText("6d2f91c4a83e0b57f41c7e9a25d8b063");
#endif

// Shifting gives the same word whatever the machine's own byte order: bytes 0, 0, 1, 2 make 258.
uint32_t readWord(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void writeWord(uint8_t* p, uint32_t w) {
    p[0] = uint8_t(w >> 24);
    p[1] = uint8_t(w >> 16);
    p[2] = uint8_t(w >> 8);
    p[3] = uint8_t(w);
}

// Cipher picks the direction at compile time; both directions share this byte order, without which
// they would not undo each other.
template <void (*Cipher)(uint32_t*, const SPEncryption::Key&)>
void cipherFirstBlock(uint8_t* block, const SPEncryption::Key& key) {
    uint32_t v[2] = {readWord(block), readWord(block + 4)};
    Cipher(v, key);
    writeWord(block, v[0]);
    writeWord(block + 4, v[1]);
}

} // namespace

void SPEncryption::tea_encrypt(uint32_t v[2], const Key& k) {
    uint32_t v0 = v[0], v1 = v[1], sum = 0;
    for (int i = 0; i < kCycles; ++i) {
        sum += kDelta;
        v0 += ((v1 << 4) + k[0]) ^ (v1 + sum) ^ ((v1 >> 5) + k[1]);
        // Uses the v0 changed one line above, so the order of the two steps is part of the stored
        // format.
        v1 += ((v0 << 4) + k[2]) ^ (v0 + sum) ^ ((v0 >> 5) + k[3]);
    }
    v[0] = v0;
    v[1] = v1;
}

void SPEncryption::tea_decrypt(uint32_t v[2], const Key& k) {
    // The value sum has after encryption's last cycle: 32 additions of kDelta, wrapped to 32 bits,
    // give 0xC6EF3720.
    uint32_t v0 = v[0], v1 = v[1], sum = kDelta * kCycles;
    for (int i = 0; i < kCycles; ++i) {
        // v1 is undone first, while v0 still holds the value that encryption mixed into it.
        v1 -= ((v0 << 4) + k[2]) ^ (v0 + sum) ^ ((v0 >> 5) + k[3]);
        v0 -= ((v1 << 4) + k[0]) ^ (v1 + sum) ^ ((v1 >> 5) + k[1]);
        sum -= kDelta;
    }
    v[0] = v0;
    v[1] = v1;
}

std::string SPEncryption::encryptString(const std::string& text) { return encryptString(text, kStoreKey); }
std::string SPEncryption::decryptString(const std::string& text) { return decryptString(text, kStoreKey); }
void SPEncryption::encryptInto(std::string_view text, std::string& out) { encryptInto(text, out, kStoreKey); }
void SPEncryption::decryptInto(std::string_view text, std::string& out) { decryptInto(text, out, kStoreKey); }

std::string SPEncryption::encryptString(const std::string& text, const Key& key) {
    std::string letters;
    encryptInto(text, letters, key);
    return letters;
}

std::string SPEncryption::decryptString(const std::string& text, const Key& key) {
    std::string plain;
    decryptInto(text, plain, key);
    return plain;
}

void SPEncryption::encryptInto(std::string_view text, std::string& out, const Key& key) {
    // The output is cleared before the input is read, so text must not be a view of out.
    out.clear();
    if (text.empty()) return;
    // Nine bytes give (9 + 7) / 8 * 8 = 16, hence 32 letters.
    const std::size_t length = (text.size() + kBlock - 1) / kBlock * kBlock;
    uint8_t block[kBlock] = {};
    for (std::size_t i = 0; i < kBlock && i < text.size(); ++i) block[i] = static_cast<uint8_t>(text[i]);
    cipherFirstBlock<tea_encrypt>(block, key);
    out.resize(2 * length);
    for (std::size_t i = 0; i < length; ++i) {
        // Bytes after the first block go out unenciphered, and zeros fill up the last block. A
        // plain 'A' (0x41) at position 8 becomes "OB".
        const uint8_t b = i < kBlock ? block[i] : i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
        out[2 * i] = static_cast<char>('K' + (b >> 4));
        out[2 * i + 1] = static_cast<char>('A' + (b & 15));
    }
}

void SPEncryption::decryptInto(std::string_view text, std::string& out, const Key& key) {
    out.clear();
    // Fewer than 16 letters cannot hold the enciphered block: unreadable.
    if (text.size() < 2 * kBlock) return;
    auto byteAt = [&](std::size_t i) {
        unsigned first = static_cast<unsigned char>(text[2 * i]);
        unsigned second = static_cast<unsigned char>(text[2 * i + 1]);
        return static_cast<uint8_t>(((first - 'K') << 4) | (second - 'A'));
    };
    uint8_t block[kBlock];
    for (std::size_t i = 0; i < kBlock; ++i) block[i] = byteAt(i);
    cipherFirstBlock<tea_decrypt>(block, key);
    // An odd letter at the end has no partner and is ignored.
    const std::size_t count = text.size() / 2;
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t b = i < kBlock ? block[i] : byteAt(i);
        // Drops what was already gathered too, so a bad byte never leaves the caller with half a
        // text.
        if (b >= 0x80) {
            out.clear();
            return;
        }
        // The first zero is taken as padding, so a text holding a zero byte comes back cut there.
        // A text of exactly 8 or 16 bytes has no padding and ends with the loop instead.
        if (b == 0) return;
        out += static_cast<char>(b);
    }
}
