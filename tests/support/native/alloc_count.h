// Heap-allocation counting for native tests. Linking zorv_alloc_count replaces the program's
// global operator new; a CountAllocations scope counts every allocation made while it lives.
#pragma once

namespace zorv::testing {

class CountAllocations {
public:
    CountAllocations();
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;
    /** Allocations made since this scope began. */
    long count() const;
};

/** Switches counting on or off without a scope (for callbacks that measure only part of a run). */
void setCounting(bool on);
/** Allocations counted since the last reset. */
long allocationsCounted();
void resetAllocationCount();

}  // namespace zorv::testing
