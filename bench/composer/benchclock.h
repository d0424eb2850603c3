// SPDX-License-Identifier: Apache-2.0
// What the composer's benchmarks measure with: a set of times in
// milliseconds with its median and extremes, the wall clock since a
// start, and the calling thread's own CPU time (on a shared machine a
// stretch may wait for a core without costing more).
#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace benchclock {

struct Figures {
    std::vector<double> ms;
    void add(double value) { ms.push_back(value); }
    // The time below which this fraction of them lies (0.5 the median).
    double at(double fraction)
    {
        if (ms.empty())
            return 0;
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(fraction * ms.size()))];
    }
    void print(const char *what)
    {
        std::printf("%-58s median %7.2f  min %7.2f  max %7.2f ms (%zu)\n", what, at(0.5), at(0), at(1), ms.size());
    }
};

inline double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

}  // namespace benchclock
