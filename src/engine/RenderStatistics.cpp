/*
 * Adds up draw calls and faces per render pass in one process-wide object. Writers go through
 * slot(), which turns a pass value into a place to count, while readers get copies.
 */
#include "engine/RenderStatistics.h"

#include "engine/EngineGlobals.h"

static_assert(kNormalPass == 0 && kShadowMapPass == 1 && kOutlinePass == 2 &&
                  RenderStatistics::kPassCount == 3,
              "the render pass values index the counts directly");

RenderStatistics renderStatistics;

namespace {

// A pass value outside the counted ones lands here and is never read.
RenderStatistics::Pass discarded;

RenderStatistics::Pass& slot(std::array<RenderStatistics::Pass, RenderStatistics::kPassCount>& passes, int16_t pass)
{
    if (pass < 0 || std::size_t(pass) >= passes.size())
        return discarded;
    return passes[std::size_t(pass)];
}

}  // namespace

void RenderStatistics::countDraw(int16_t pass, uint32_t faces)
{
    Pass& counts = slot(passes, pass);
    counts.drawCalls += 1;
    counts.facesSubmitted += faces;
}

void RenderStatistics::countMesh(int16_t pass, uint32_t faces)
{
    // Kept apart from countDraw so that culling shows: a 100-face mesh drawn by calls of 30 and 20
    // faces adds 100 here and 50 to facesSubmitted.
    slot(passes, pass).facesTotal += faces;
}

RenderStatistics::Pass RenderStatistics::pass(int16_t pass) const
{
    // Returns fresh zeros rather than the discarded slot, which may hold counts from earlier bad
    // values.
    if (pass < 0 || std::size_t(pass) >= passes.size())
        return Pass{};
    return passes[std::size_t(pass)];
}

RenderStatistics::Pass RenderStatistics::total() const
{
    Pass sum;
    for (const Pass& counts : passes) {
        sum.drawCalls += counts.drawCalls;
        sum.facesSubmitted += counts.facesSubmitted;
        sum.facesTotal += counts.facesTotal;
    }
    return sum;
}
