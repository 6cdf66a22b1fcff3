#include "profile/PlayerName.h"

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr const char* kNobody = "you";

// The account's comment field holds the full name first, then other
// details after commas.
std::string fullName(const passwd& account)
{
    const std::string comment = account.pw_gecos ? account.pw_gecos : "";
    return comment.substr(0, comment.find(','));
}

}  // namespace

std::string playerName()
{
    const passwd* account = getpwuid(getuid());
    if (!account)
        return kNobody;
    const std::string full = fullName(*account);
    if (!full.empty())
        return full;
    return account->pw_name && *account->pw_name ? account->pw_name : kNobody;
}
