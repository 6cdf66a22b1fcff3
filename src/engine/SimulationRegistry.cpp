/*
 * Maps type names to factories so a simulator can be built from text.
 */
#include "engine/SimulationRegistry.h"

#include <utility>

namespace {
std::map<std::string, SimulationRegistry::Factory>& factories()
{
    // Built on first use, so registration works even during static initialisation.
    static std::map<std::string, SimulationRegistry::Factory> registered;
    return registered;
}
}  // namespace

void SimulationRegistry::registerType(const std::string& name, Factory factory)
{
    factories()[name] = std::move(factory);
}

std::unique_ptr<Simulator> SimulationRegistry::construct(const std::string& name)
{
    // Unlike operator[], find adds no empty entry.
    const auto found = factories().find(name);
    if (found == factories().end())
        return nullptr;
    return found->second();
}
