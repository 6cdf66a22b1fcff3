// Simulations made by the name their type was registered under.
#include "engine/SimulationRegistry.h"
#include "engine/Simulator.h"

#include <gtest/gtest.h>

namespace {

// Counts the simulations made, to show that each call makes its own.
class CountingSimulation : public Simulator {
public:
    CountingSimulation() { ++constructed; }
    void update() override {}
    void render() override {}
    static inline int constructed = 0;
};

TEST(SimulationRegistryTest, ConstructsRegisteredTypesByName)
{
    SimulationRegistry::registerType<CountingSimulation>("CountingSimulation");
    const int before = CountingSimulation::constructed;
    const auto first = SimulationRegistry::construct("CountingSimulation");
    const auto second = SimulationRegistry::construct("CountingSimulation");
    ASSERT_NE(dynamic_cast<CountingSimulation*>(first.get()), nullptr);
    EXPECT_NE(first.get(), second.get()) << "every call makes a new object";
    EXPECT_EQ(CountingSimulation::constructed, before + 2);
    EXPECT_EQ(SimulationRegistry::construct("countingsimulation"), nullptr);
    EXPECT_EQ(SimulationRegistry::construct(""), nullptr);
}

}  // namespace
