#pragma once
// What a long piece of work tells whoever waits for it, and how it learns to stop.
// The model reports through this; the window shows a progress bar for it.

#include <cstdint>

class CProgress {
public:
    virtual ~CProgress() = default;
    // `done` of `total` units (bytes of a file being read) are through. Returning
    // false asks the work to stop; it then undoes what it did and fails.
    virtual bool Advance(std::uint64_t done, std::uint64_t total) = 0;
};
