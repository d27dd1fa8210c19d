#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Frame times of one stretch of play, kept in storage reserved up front so that recording them
// allocates nothing while the frames run.
class FrameStats {
public:
    explicit FrameStats(std::size_t capacity);

    // Forgets the frames, keeping the storage.
    void Clear();
    // Frames past the capacity are counted in the totals but not in the percentiles.
    void Add(double ms);

    std::size_t Count() const { return m_Count; }
    double TotalMs() const { return m_TotalMs; }
    double WorstMs() const { return m_WorstMs; }
    // The frame time that `fraction` of the kept frames do not exceed (0.99: p99); 0 without frames.
    double Percentile(double fraction);

private:
    std::vector<double> m_Frames;
    std::vector<double> m_Scratch;
    std::size_t m_Count = 0;
    double m_TotalMs = 0;
    double m_WorstMs = 0;
};

// The processor instructions this process runs in user space, from the kernel's performance
// counters. Where the kernel does not allow them (a container, a strict paranoid setting),
// Available() is false and Read() gives 0.
class InstructionCounter {
public:
    InstructionCounter();
    ~InstructionCounter();
    InstructionCounter(const InstructionCounter&) = delete;
    InstructionCounter& operator=(const InstructionCounter&) = delete;

    bool Available() const { return m_Fd >= 0; }
    std::uint64_t Read() const;

private:
    int m_Fd = -1;
};

// The process's peak resident memory so far, in kB (VmHWM); 0 where the system does not say.
long PeakResidentKb();

}  // namespace engine
