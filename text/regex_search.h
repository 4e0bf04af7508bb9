// ecmascript_search: whether a caller's regular expression matches somewhere
// in a subject.
//
// std::regex with the ECMAScript grammar over the UTF-8 bytes, case-sensitive,
// `^` and `$` anchoring at the ends of the subject; a search, not a whole-text
// match. Never throws: a pattern that does not compile, and any other failure
// of the regular-expression library (memory included), answers false.
//
// Guards, because this runs on a host's thread with a stack of its own size
// and std::regex recurses: the compiler once per term and per nesting level
// of the pattern, the backtracking matcher once per character it consumes.
// So patterns longer than kMaxPatternBytes, or whose counted repetitions
// unfold into more than about kMaxPatternStates matcher states, are declined
// (false) before compiling. With libstdc++ the pattern is run by its
// breadth-first matcher, whose depth depends on the pattern only; a pattern
// with a back-reference needs the backtracking matcher, and is then tried only
// on subjects of at most kMaxBacktrackingSubjectBytes (false beyond). The
// headwords that the dictionary's look-ups test are far below every limit.
// Pure; safe on any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace orzu {

inline constexpr std::size_t kMaxPatternBytes = 1000;
inline constexpr std::size_t kMaxPatternStates = 2000;
inline constexpr std::size_t kMaxBacktrackingSubjectBytes = 256;

bool ecmascript_search(std::string_view subject, std::string_view pattern);

}  // namespace orzu
