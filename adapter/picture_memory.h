#pragma once
// A picture size no memory here can hold is refused before POV-Ray starts: POV-Ray 3.7 keeps
// the whole picture in memory as it renders, and a size the shell lets through (seven digits
// each way) would grow it for minutes until the system gives out, with no picture at the end.
//
// What 3.7 (Debian's 3.7.0.10) needs, measured with /usr/bin/time -v (maximum resident size)
// on a plain scene: about 30 MB at any size, and from 7 million pixels on 19 to 20 bytes a
// pixel with a file written and 17 without (-f); below that up to 40 (two copies of the
// picture, one of at most 128 MB). Only the rows and columns rendered count (+sr/+er,
// +sc/+ec). Its address space is some 350 MB more (threads' stacks and heaps), at any size.
// The estimate below is the least of these, so that no size that would render is refused.
#include <cstdint>
#include <string>
#include <vector>

#include "adapter/host_memory.h"

namespace adapter {

inline constexpr uint64_t POVRAY_BASE_BYTES = 30ull * 1024 * 1024;
inline constexpr uint64_t POVRAY_BYTES_PER_PIXEL = 16;
inline constexpr uint64_t POVRAY_ADDRESS_SPACE_BYTES = 340ull * 1024 * 1024;

// The least memory of `kind` POV-Ray needs to render `pixels` pixels.
uint64_t povray_least_bytes(uint64_t pixels, MemoryKind kind);

// Empty when the picture that `arguments` (POV-Ray 3.7's switches) ask for fits under every
// one of `limits`; else one line with the size and the memory, its cause first.
std::string memory_refusal(const std::vector<std::string>& arguments,
                           const std::vector<MemoryLimit>& limits);

}  // namespace adapter
