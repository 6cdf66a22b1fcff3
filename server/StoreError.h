#pragma once

#include <stdexcept>
#include <string>

// A database the store will not use as it is (a schema newer than this
// server's, a file it cannot open).
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string& what) : std::runtime_error(what) {}
};

// The database went away in the middle of an operation; nothing of that
// operation was committed, and the next call connects again.
class StoreUnavailable : public StoreError {
public:
    explicit StoreUnavailable(const std::string& what) : StoreError(what) {}
};
