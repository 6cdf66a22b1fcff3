/*
 * Creates, parses and hashes player tokens with libsodium. A token starts in generate or parse,
 * both of which call SodiumLibrary::ready before using the library; selector and hashUnder then
 * each read their own part of its bytes. The destructor wipes those bytes, but strings from text()
 * are ordinary copies.
 */
#include "PlayerToken.h"

#include "SodiumLibrary.h"
#include "StoreError.h"

#include <sodium.h>

namespace {

constexpr std::size_t tokenHexDigits = PlayerToken::tokenBytes * 2;

} // namespace

PlayerToken PlayerToken::generate()
{
    SodiumLibrary::ready();
    PlayerToken token;
    randombytes_buf(token.bytes_.data(), token.bytes_.size());
    return token;
}

std::optional<PlayerToken> PlayerToken::parse(const std::string& text)
{
    SodiumLibrary::ready();
    if (text.size() != tokenHexDigits)
        return std::nullopt;
    PlayerToken token;
    std::size_t decoded = 0;
    const char* end = nullptr;
    // Decoding stops at the first character that is no hex digit and can still return 0: 62 digits
    // and "zz" give 31 bytes with `end` at 62, so both are checked.
    if (sodium_hex2bin(token.bytes_.data(), token.bytes_.size(), text.data(), text.size(), nullptr, &decoded, &end) != 0
        || decoded != tokenBytes || end != text.data() + text.size())
        return std::nullopt;
    return token;
}

PlayerToken::Bytes PlayerToken::newSalt()
{
    SodiumLibrary::ready();
    Bytes salt(saltBytes);
    randombytes_buf(salt.data(), salt.size());
    return salt;
}

bool PlayerToken::sameHash(const Bytes& one, const Bytes& other)
{
    // Lengths come first because sodium_memcmp reads hashBytes from each side.
    return one.size() == hashBytes && other.size() == hashBytes
        && sodium_memcmp(one.data(), other.data(), hashBytes) == 0;
}

PlayerToken::~PlayerToken()
{
    sodium_memzero(bytes_.data(), bytes_.size());
}

std::string PlayerToken::text() const
{
    // sodium_bin2hex also writes a terminating zero, hence 65 characters with the last dropped.
    std::string hex(tokenHexDigits + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes_.data(), bytes_.size());
    hex.pop_back();
    return hex;
}

PlayerToken::Bytes PlayerToken::selector() const
{
    return Bytes(bytes_.begin(), bytes_.begin() + selectorBytes);
}

PlayerToken::Bytes PlayerToken::hashUnder(const Bytes& salt) const
{
    static_assert(saltBytes >= crypto_generichash_KEYBYTES_MIN && saltBytes <= crypto_generichash_KEYBYTES_MAX);
    Bytes hash(hashBytes);
    if (salt.size() != saltBytes)
        throw StoreError("a player's salt is damaged (" + std::to_string(salt.size()) + " bytes)");
    // The salt serves as the key, and the input skips the selector.
    crypto_generichash(hash.data(), hash.size(), bytes_.data() + selectorBytes, tokenBytes - selectorBytes,
        salt.data(), salt.size());
    return hash;
}
