// SPDX-License-Identifier: Apache-2.0
// A host that pushes a publication fact by fact, as the composer does, and
// then saves or produces it: each step takes time in proportion to the
// document. The times of 40,000 snippets and of 10,000 are compared, never
// held against a clock: linear work takes about four times as long, and
// work that grows with the square sixteen times. The time counted is the
// CPU time of the process, so that other programs on a busy machine, which
// take the processor away from the test, do not count as its work.
#include "kordoc.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include <time.h>

namespace {

using kordoc::test::TempDir;

// What a host pushes: pages of eight snippets, each snippet with a text of
// its own, in ascending numbers.
void pushPublication(int snippets)
{
    initializesim(0, 0, 0, 0);
    char fact[200];
    std::string ids;
    for (int id = 1; id <= snippets; ++id) {
        std::snprintf(fact, sizeof fact, "snippet(%d,0,[0.00,0.00,2.00,1.00],[1.00,0.00,0.00,1.00,%d.25,%d.50],\"Text %d\")",
                      id, id % 4 * 2, id % 8 / 4 * 5, id);
        pushsim(fact);
        ids += (ids.empty() ? "" : ",") + std::to_string(id);
        if (id % 8 == 0 || id == snippets) {
            pushsim(("apage([paper(0.00,0.00,8.50,11.00)],[" + ids + "])").c_str());
            ids.clear();
        }
    }
}

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double secondsOf(const std::function<void()> &work)
{
    const double start = cpuSeconds();
    work();
    return cpuSeconds() - start;
}

}  // namespace

TEST(LibraryGrowth, PushSaveAndProduceAreLinear)
{
    TempDir dir;
    setcallbacks(nullptr, nullptr, nullptr, nullptr);
    const std::string sim = dir.file("out.sim"), pdf = dir.file("out.pdf");
    struct Step {
        const char *name;
        std::function<void(int)> prepare, timed;  // for n snippets
    };
    const auto nothing = [](int) {};
    const Step steps[] = {
        {"pushsim", nothing, pushPublication},
        {"savesimfile", pushPublication, [&](int) { savesimfile(sim.c_str()); }},
        {"producepdf", pushPublication, [&](int) { producepdf(pdf.c_str()); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // The best of up to five runs each, small and large in turn, so
        // that a moment of a busy machine (caches shared with others) does
        // not decide.
        constexpr double bound = 8.0;
        double best[2] = {1e9, 1e9};
        const int sizes[2] = {10000, 40000};
        for (int round = 0; round < 5; ++round) {
            for (int k : {0, 1}) {
                step.prepare(sizes[k]);
                best[k] = std::min(best[k], secondsOf([&] { step.timed(sizes[k]); }));
            }
            if (best[1] / best[0] < bound)
                break;
        }
        int32_t errors = -1;
        geterrorcount(&errors);
        EXPECT_EQ(errors, 0);
        EXPECT_LT(best[1] / best[0], bound) << "10,000 snippets: " << best[0] << " s, 40,000: " << best[1] << " s";
    }
    initializesim(0, 0, 0, 0);
}
