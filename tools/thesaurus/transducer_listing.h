// The paths of a compiled lttoolbox transducer, read from its text listing
// (what `lt-print` writes: the AT&T format).
//
//   0	1	c	c	0.000000        an arc: from, to, input, output, weight
//   1	2	ε	<n>	0.000000        'ε' is the empty symbol; a tag is one symbol
//   2	0.000000                    a final state
//   --                              the next section (transducer)
//
// for_each_path walks every path from state 0 to a final state of every
// section and hands its input and output texts to `visit`. A section with a
// cycle (the analysers' patterns for numbers and punctuation) has no finite
// list of paths: it is skipped and counted. An arc that `follow` refuses is
// not walked, and the paths through it are only counted, so that a caller
// can leave out whole families of paths (clitic groups, phrases) cheaply.
// Lines that are neither arcs nor final states nor separators, and states
// numbered 2^24 or more, are counted as malformed and ignored.
//
// Pure; safe on any thread. Memory: the arcs of one section at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orzu::thesaurus {

struct TransducerCounts {
  uint64_t sections = 0;
  uint64_t cyclic_sections = 0;  // skipped
  uint64_t paths = 0;            // handed to `visit`
  uint64_t refused_paths = 0;    // through an arc that `follow` refused
  uint64_t malformed_lines = 0;
};

// `follow(input, output)` is asked about each arc's symbols ("" for ε).
using ArcFilter = std::function<bool(std::string_view input, std::string_view output)>;
using PathVisitor = std::function<void(const std::string& input, const std::string& output)>;

TransducerCounts for_each_path(std::string_view listing, const ArcFilter& follow,
                               const PathVisitor& visit);

}  // namespace orzu::thesaurus
