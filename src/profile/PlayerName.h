#pragma once

#include <string>

// The name a person goes by on this computer: the account's full name, else
// its login name, else "you".
std::string playerName();
