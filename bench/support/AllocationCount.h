#pragma once
// The counts of the heap-allocation counter (AllocationCounter.h), for the
// other source files of an executable that has the counter in one of them.
//
// allocationCount() is the calling thread's own count (the game thread's, in
// a frame), allAllocationCount() every thread's: background work (network-time
// retries, picture decoding, the settings writer) allocates on threads of its
// own at moments that have nothing to do with the frame being measured.
#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// Initial-exec: reading it never allocates (no lazily made thread storage).
inline thread_local unsigned long long tAllocations __attribute__((tls_model("initial-exec"))) = 0;
inline std::atomic<unsigned long long> gAllAllocations{0};

inline unsigned long long allocationCount() { return tAllocations; }
inline unsigned long long allAllocationCount() { return gAllAllocations.load(std::memory_order_relaxed); }

// While the calling thread records, the call stack of each of its allocations
// is kept (the first kMaxSites) with the frame it fell in, to be printed with
// printAllocationSites(): identical stacks once, with their count and frames,
// each return address resolved by addr2line (the RelWithDebInfo tree gives
// files and lines; Release only function names).
inline thread_local bool tRecording __attribute__((tls_model("initial-exec"))) = false;
inline thread_local bool tInRecord __attribute__((tls_model("initial-exec"))) = false;
constexpr int kMaxSites = 4096, kSiteDepth = 28;
struct AllocationSite {
    void* frames[kSiteDepth];
    int depth;
    std::size_t frame;  // the caller's frame number, as given to recordAllocations
};
inline AllocationSite gSites[kMaxSites];
inline int gSiteCount = 0;
inline std::size_t gSiteFrame = 0;

inline void recordAllocations(bool on, std::size_t frame = 0) {
    if (on) {
        // The unwinder loads what it needs on its first use, before anything is recorded.
        void* warm[2];
        backtrace(warm, 2);
    }
    gSiteFrame = frame;
    tRecording = on;
}

inline void countAllocation() {
    ++tAllocations;
    gAllAllocations.fetch_add(1, std::memory_order_relaxed);
    if (tRecording && !tInRecord && gSiteCount < kMaxSites) {
        tInRecord = true;
        AllocationSite& site = gSites[gSiteCount++];
        site.depth = backtrace(site.frames, kSiteDepth);
        site.frame = gSiteFrame;
        tInRecord = false;
    }
}

// One return address as "function at file:line" (inlined callers below it).
inline void printResolved(void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) {
        std::printf("        %p\n", address);
        return;
    }
    // A return address points past its call; one byte back is the call's line.
    const auto offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
    char command[1024];
    std::snprintf(command, sizeof command, "addr2line -Cfip -e '%s' 0x%jx 2>/dev/null", info.dli_fname,
                  static_cast<std::uintmax_t>(offset));
    std::fflush(stdout);
    FILE* out = popen(command, "r");
    char line[1024];
    bool any = false;
    while (out && std::fgets(line, sizeof line, out)) {
        std::printf("        %s", line);
        any = true;
    }
    if (out) pclose(out);
    if (!any) std::printf("        %s+0x%jx\n", info.dli_fname, static_cast<std::uintmax_t>(offset));
}

inline bool sameStack(const AllocationSite& a, const AllocationSite& b) {
    if (a.depth != b.depth) return false;
    for (int i = 0; i < a.depth; ++i)
        if (a.frames[i] != b.frames[i]) return false;
    return true;
}

inline void printAllocationSites() {
    std::vector<bool> printed(std::size_t(gSiteCount), false);
    for (int i = 0; i < gSiteCount; ++i) {
        if (printed[std::size_t(i)]) continue;
        int count = 0;
        std::string frames;
        std::size_t lastFrame = SIZE_MAX;
        // Sites are kept in frame order: a frame is listed once, the list cut short.
        for (int j = i; j < gSiteCount; ++j) {
            if (printed[std::size_t(j)] || !sameStack(gSites[i], gSites[j])) continue;
            printed[std::size_t(j)] = true;
            ++count;
            if (gSites[j].frame != lastFrame && frames.size() < 120) frames += " " + std::to_string(gSites[j].frame);
            lastFrame = gSites[j].frame;
        }
        std::printf("    %d allocation(s) from one stack, frames%s:\n", count, frames.c_str());
        // Frame 0 and 1 are the counter and the allocation function.
        for (int k = 2; k < gSites[i].depth; ++k) printResolved(gSites[i].frames[k]);
    }
    if (gSiteCount == kMaxSites) std::printf("    (only the first %d allocations were kept)\n", kMaxSites);
}

} // namespace bench

