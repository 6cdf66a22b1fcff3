#include "game/NoviceHands.h"

#include <cstddef>

Autopilot::Keys NoviceHands::keysFor(const Autopilot::Keys& decision)
{
    steerTowards(seenSide(decision));
    Autopilot::Keys keys;
    keys.up = true;
    keys.left = held_ == Side::kLeft;
    keys.right = held_ == Side::kRight;
    return keys;
}

NoviceHands::Side NoviceHands::seenSide(const Autopilot::Keys& decision)
{
    unseen_.push_back(decision.left ? Side::kLeft : decision.right ? Side::kRight : Side::kNone);
    if (unseen_.size() <= std::size_t(kReactionTicks))
        return Side::kNone;
    const Side seen = unseen_.front();
    unseen_.pop_front();
    return seen;
}

// A tap runs its course whatever is seen meanwhile; only then does the
// newcomer let go, keep holding or change sides.
void NoviceHands::steerTowards(Side seen)
{
    const bool tapUnderWay = held_ != Side::kNone && heldTicks_ < kShortestTapTicks;
    const Side wanted = tapUnderWay ? held_ : seen;
    if (wanted == held_) {
        ++heldTicks_;
        return;
    }
    held_ = wanted;
    heldTicks_ = 1;
}
