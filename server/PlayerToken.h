#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A player's secret: 32 random bytes, shown to the player once as 64 hex
// digits. Its first 8 bytes select the player's row (kept as they are, so the
// look-up is one index probe); the other 24 are the secret proper, of which
// the store keeps only a keyed BLAKE2b hash under a random salt of the
// player's own. The token is random, not chosen by a person, so there is no
// guessable space to slow down: a fast hash is enough, and keeps every
// authenticated request cheap where a password hash would cost each one
// tens of milliseconds of work.
class PlayerToken {
public:
    static constexpr std::size_t tokenBytes = 32;
    static constexpr std::size_t selectorBytes = 8;
    static constexpr std::size_t saltBytes = 16;
    static constexpr std::size_t hashBytes = 32;
    using Bytes = std::vector<std::uint8_t>;

    // A new token from the system's random source.
    static PlayerToken generate();
    // The token written as `text`, if it is one (64 hex digits).
    static std::optional<PlayerToken> parse(const std::string& text);
    // A new random salt for a player's hash.
    static Bytes newSalt();
    // Whether two hashes are equal, in time independent of where they differ.
    static bool sameHash(const Bytes& one, const Bytes& other);

    PlayerToken(const PlayerToken&) = default;
    PlayerToken& operator=(const PlayerToken&) = default;
    ~PlayerToken();

    // The token as the player keeps it.
    std::string text() const;
    // The part that finds the player's row.
    Bytes selector() const;
    // The secret part's hash under `salt`.
    Bytes hashUnder(const Bytes& salt) const;

private:
    PlayerToken() = default;

    std::array<std::uint8_t, tokenBytes> bytes_{};
};
