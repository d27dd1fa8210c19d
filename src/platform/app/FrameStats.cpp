/*
 * Keeps the frame times of a stretch of play and reads two figures from the system: instructions
 * executed and peak memory. Where Linux does not supply them, both figures come back as 0.
 */
#include "platform/app/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__linux__)
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace engine {

FrameStats::FrameStats(std::size_t capacity) {
    m_Frames.reserve(capacity);
    // Reserved as well, so that Percentile's copy needs no new storage.
    m_Scratch.reserve(capacity);
}

void FrameStats::Clear() {
    m_Frames.clear();
    m_Count = 0;
    m_TotalMs = 0;
    m_WorstMs = 0;
}

void FrameStats::Add(double ms) {
    ++m_Count;
    m_TotalMs += ms;
    m_WorstMs = std::max(m_WorstMs, ms);
    // Stops at the capacity, since growing the vector would allocate.
    if (m_Frames.size() < m_Frames.capacity()) m_Frames.push_back(ms);
}

double FrameStats::Percentile(double fraction) {
    if (m_Frames.empty()) return 0;
    m_Scratch.assign(m_Frames.begin(), m_Frames.end());
    // The nearest-rank percentile: the smallest time that at least `fraction` of the frames reach.
    const double rank = std::ceil(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(m_Scratch.size()));
    const std::size_t index = rank < 1 ? 0 : static_cast<std::size_t>(rank) - 1;
    std::nth_element(m_Scratch.begin(), m_Scratch.begin() + static_cast<std::ptrdiff_t>(index),
                     m_Scratch.end());
    return m_Scratch[index];
}

InstructionCounter::InstructionCounter() {
#if defined(__linux__)
    perf_event_attr attr;
    // The kernel expects unused fields to be zero.
    std::memset(&attr, 0, sizeof attr);
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    // Counts the calling thread on whichever processor it runs; a refusal leaves -1.
    const long fd = syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0);
    m_Fd = fd >= 0 ? static_cast<int>(fd) : -1;
#endif
}

InstructionCounter::~InstructionCounter() {
#if defined(__linux__)
    if (m_Fd >= 0) close(m_Fd);
#endif
}

std::uint64_t InstructionCounter::Read() const {
#if defined(__linux__)
    std::uint64_t value = 0;
    // A short or failed read also gives 0.
    if (m_Fd >= 0 && read(m_Fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value)) return value;
#endif
    return 0;
}

long PeakResidentKb() {
    long kb = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr)
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
        std::fclose(status);
    }
    return kb;
}

}  // namespace engine
