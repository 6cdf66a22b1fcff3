#pragma once

#include "engine/Simulator.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

// Construction by type name: the simulation types the info dictionary can
// name, each with its no-argument constructor.
class SimulationRegistry {
public:
    using Factory = std::function<std::unique_ptr<Simulator>()>;

    // Registers `factory` under `name`, replacing any earlier one.
    static void registerType(const std::string& name, Factory factory);
    // Registers the type T, made with its no-argument constructor, under `name`.
    template <typename T>
    static void registerType(const std::string& name)
    {
        registerType(name, [] { return std::unique_ptr<Simulator>(new T()); });
    }
    // A new object of the type registered under `name`, or null when none is.
    static std::unique_ptr<Simulator> construct(const std::string& name);
};
