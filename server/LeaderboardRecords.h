#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The rows the leaderboard keeps, as its store hands them out. Times of day are
// milliseconds since the Unix epoch (UTC); race times are ticks of the race's
// fixed step, as the server's own re-race counted them.

using ReplayBytes = std::vector<std::uint8_t>;

// One board: a track driven with a ship at a difficulty.
struct RaceKind {
    int track = 0;
    int ship = 0;
    int difficulty = 0;

    bool operator==(const RaceKind& other) const
    {
        return track == other.track && ship == other.ship && difficulty == other.difficulty;
    }
};

struct Player {
    std::int64_t id = 0;
    std::string name;
    std::int64_t registeredAtMs = 0;
};

enum class RegistrationOutcome { registered, nameTaken, nameEmpty };

// A new player and the only copy of their token the server ever holds.
struct Registration {
    RegistrationOutcome outcome = RegistrationOutcome::nameEmpty;
    Player player;
    std::string token;
};

// A race the server allowed a player to drive, with the seed it drew.
struct Attempt {
    std::int64_t id = 0;
    std::int64_t playerId = 0;
    RaceKind kind;
    std::uint32_t seed = 0;
    std::int64_t issuedAtMs = 0;
    std::int64_t expiresAtMs = 0;
};

// Why an uploaded replay was or was not queued.
enum class SubmissionOutcome { queued, unknownSeed, otherPlayersAttempt, attemptExpired, attemptUsed };

struct SubmissionReceipt {
    SubmissionOutcome outcome = SubmissionOutcome::unknownSeed;
    std::int64_t submissionId = 0;
};

enum class SubmissionState { queued, verifying, ranked, refused, flagged };
// The state's name as the database stores it and the API shows it ("queued", ...).
const char* submissionStateName(SubmissionState state);

struct Submission {
    std::int64_t id = 0;
    Attempt attempt;
    std::int64_t submittedAtMs = 0;
    SubmissionState state = SubmissionState::queued;
    std::string reason;
    std::optional<std::int64_t> raceTicks;
    ReplayBytes replay;
};

// A worker's hold on one submission until its lease ends; `number` tells a
// later claim of the same submission from this one.
struct Claim {
    Submission submission;
    std::int64_t number = 0;
    std::int64_t leaseUntilMs = 0;
};

// What a worker found: ranked with the time it raced, refused, or flagged for
// review (the time kept, not ranked).
struct Verdict {
    SubmissionState state = SubmissionState::refused;
    std::string reason;
    std::optional<std::int64_t> raceTicks;

    // A replay that raced to the finish in `ticks`.
    static Verdict ranked(std::int64_t ticks) { return {SubmissionState::ranked, "", ticks}; }
    // A replay not accepted, for `why`.
    static Verdict refused(std::string why) { return {SubmissionState::refused, std::move(why), std::nullopt}; }
    // A replay that finished in `ticks` but waits for a person to look at it.
    static Verdict flagged(std::string why, std::int64_t ticks)
    {
        return {SubmissionState::flagged, std::move(why), ticks};
    }
};

enum class FinishOutcome { finished, alreadyFinished, claimLost };

// A player's best on one board and its place there.
struct BoardEntry {
    int rank = 0;
    std::int64_t playerId = 0;
    std::string playerName;
    std::int64_t raceTicks = 0;
    std::int64_t setAtMs = 0;
    std::int64_t submissionId = 0;
};
