#pragma once

#include <stdexcept>
#include <string>

// A request the server will not carry out: the HTTP status it answers with,
// the reason it names in {"error": reason}, and for a "come back later" the
// seconds to wait (Retry-After).
class ApiRefusal : public std::runtime_error {
public:
    ApiRefusal(int status, const std::string& reason, int retryAfterSeconds = 0)
        : std::runtime_error(reason), status_(status), retryAfterSeconds_(retryAfterSeconds)
    {
    }

    // The HTTP status, 4xx or 503.
    int status() const { return status_; }
    // Seconds the client should wait before asking again, 0 for none said.
    int retryAfterSeconds() const { return retryAfterSeconds_; }

private:
    int status_;
    int retryAfterSeconds_;
};
