#include "text/regex_matcher.h"

#include <algorithm>
#include <cassert>

namespace orzu {
namespace {

using Op = RegexProgram::Op;
using Node = RegexProgram::Node;

// Beyond this many (position, node) pairs the tried set would take more than
// 2 MB; such searches walk every path instead (the budget still bounds them).
constexpr std::size_t kMaxRememberedPairs = std::size_t{1} << 24;

// What a frame on the explicit stack records. The first three are choices:
// when the path after them fails, the walk resumes there, as libstdc++'s
// executor does when one of its recursive calls returns.
enum FrameKind : uint32_t {
  kAlternativeNext,  // an alternative's `next` is still to try
  kRepeatNext,       // a greedy loop may still leave
  kLazyMore,         // a lazy loop may still take one more round
  kRestoreLoop,      // undo: a loop's (position, count) of visits
  kRestoreFirst,     // undo: where group `node` started
  kRestoreGroup,     // undo: group `node` as a whole (matched in `position`)
  kLookaheadRun,     // a lookahead's body is being run; `a` and `b` save the caller's state
  kLoopBack,         // a greedy byte loop may still leave at `position`, down to `a`
  kLoopMore,         // a lazy byte loop may still take the byte at `position` (it began at `a`)
};
constexpr int kKindShift = 28;
constexpr uint32_t kNodeMask = (uint32_t{1} << kKindShift) - 1;

uint32_t kind_of(uint32_t kind_and_node) { return kind_and_node >> kKindShift; }
uint32_t node_of(uint32_t kind_and_node) { return kind_and_node & kNodeMask; }

bool is_word_byte(unsigned char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z') || byte == '_';
}

constexpr uint8_t kLookaheadFails = 1;
constexpr uint8_t kLookaheadHolds = 2;

}  // namespace

// As libstdc++ decides it: inside a lookahead, which runs as a search of its
// own from where it stands, the byte before that point is not looked at in
// the first attempt (the one that starts at the beginning of the subject).
bool RegexMatcher::at_word_boundary(uint32_t position, uint32_t run_begin) const {
  const bool word_before = (position != run_begin || previous_available_) && position > 0 &&
                           is_word_byte(subject_[position - 1]);
  const bool word_after = position < size_ && is_word_byte(subject_[position]);
  return word_before != word_after;
}

uint64_t RegexMatcher::forget_tried(uint32_t first_node, uint32_t last_node, uint32_t from,
                                    uint32_t to) {
  for (uint32_t position = from; position <= to; ++position) {
    // Bits [begin, end) of the pairs (position, first_node..last_node).
    const std::size_t row = std::size_t{position} * node_count_;
    std::size_t begin = row + first_node;
    const std::size_t end = row + last_node + 1;
    while (begin < end) {
      const std::size_t in_word = begin & 63;
      const std::size_t count = std::min<std::size_t>(64 - in_word, end - begin);
      const uint64_t mask = count == 64 ? ~uint64_t{0} : ((uint64_t{1} << count) - 1) << in_word;
      tried_[begin >> 6] &= ~mask;
      begin += count;
    }
  }
  return uint64_t{to - from + 1} * (1 + (last_node - first_node) / 64);
}

uint64_t RegexMatcher::forget_everything() {
  std::fill(tried_.begin(), tried_.end(), 0);
  std::fill(lookahead_known_.begin(), lookahead_known_.end(), 0);
  return tried_.size() / 16 + lookahead_known_.size() / 64;
}

void RegexMatcher::charge(uint64_t steps) {
  steps_left_ = steps < steps_left_ ? steps_left_ - steps : 0;
}

// The attempts at every start, each followed the way libstdc++'s depth-first
// executor follows it. Entering a node either moves on (to `next`, or to
// `alt` after saving a choice) or fails; a failure resumes at the most recent
// choice, undoing what was done since, and when none is left the next
// attempt begins. The state of the walk is kept in locals, and the frames in
// `frames_` used as a plain array.
template <bool kRemember>
RegexOutcome RegexMatcher::run() {
  const Node* const nodes = program_->nodes().data();
  const ByteSet* const classes = program_->classes().data();
  const RegexProgram::Lookahead* const lookaheads = program_->lookaheads().data();
  const std::size_t lookahead_count = program_->lookaheads().size();
  const unsigned char* const subject = subject_;
  const uint32_t size = size_;
  const std::size_t node_count = node_count_;
  uint64_t* const tried = tried_.data();
  uint8_t* const known = lookahead_known_.data();
  Capture* const captures = captures_.data();
  LoopCount* const loop_counts = loop_counts_.data();
  const bool anchored = filter_starts_ && program_->anchored_at_start();
  const bool has_first_bytes = filter_starts_ && program_->has_first_bytes();
  const ByteSet& first_bytes = program_->first_bytes();
  // Captures are undone with the path, but for those a lookahead leaves.
  const bool reset_captures = !kRemember && lookahead_count > 0;
  uint64_t steps_left = steps_left_;
  uint32_t high_water = 0;  // the furthest position the current lookahead reached

  if (frames_.empty()) frames_.resize(256);
  Frame* base = frames_.data();
  Frame* top = base;
  Frame* limit = base + frames_.size();

  uint32_t start = 0;
  uint32_t node = program_->start();
  uint32_t position = 0;
  uint32_t run_begin = 0;  // where the innermost run (the attempt, or a lookahead) began
  uint32_t depth = 0;      // lookaheads being run

  const auto push = [&](uint32_t kind, uint32_t saved, uint32_t at, uint32_t a = 0,
                        uint32_t b = 0) {
    *top++ = Frame{kind << kKindShift | saved, at, a, b};
  };
  // Room for the two frames that entering a node may push.
  const auto make_room = [&] {
    if (limit - top >= 2) return true;
    if (frames_.size() >= kMaxRegexBacktrackFrames) return false;
    const std::size_t used = static_cast<std::size_t>(top - base);
    frames_.resize(std::min(kMaxRegexBacktrackFrames + 2, frames_.size() * 2));
    base = frames_.data();
    top = base + used;
    limit = base + frames_.size();
    return true;
  };
  // Leaves the attempt: the loop counts must be zero between searches.
  const auto leave = [&](RegexOutcome outcome) {
    capture_snapshots_.clear();
    for (; top != base; --top) {
      const Frame& frame = top[-1];
      if (kind_of(frame.kind_and_node) == kRestoreLoop) {
        loop_counts[node_of(frame.kind_and_node)] = LoopCount{frame.a, frame.b};
      }
    }
    steps_left_ = outcome == RegexOutcome::kAbandoned ? 0 : steps_left;
    return outcome;
  };
  const auto spend = [&](uint64_t steps) {
    steps_left = steps < steps_left ? steps_left - steps : 0;
  };
  // libstdc++'s rule for entering a loop's body again: a loop may be entered
  // twice at one position (so that an empty round can still set a capture),
  // never a third time, which ends empty loops such as "(a*)*". Remembering
  // tried pairs makes the rule unneeded: no pair is entered twice.
  const auto enter_loop = [&](uint32_t loop) {
    if constexpr (!kRemember) {
      LoopCount& visits = loop_counts[loop];
      if (visits.count == 0 || visits.position != position) {
        push(kRestoreLoop, loop, position, visits.position, visits.count);
        visits = LoopCount{position, 1};
      } else if (visits.count < 2) {
        push(kRestoreLoop, loop, position, visits.position, visits.count);
        ++visits.count;
      } else {
        return false;
      }
    }
    node = nodes[loop].alt;
    return true;
  };
  // Ends the innermost lookahead's run with its answer, back where it
  // began; true when the walk goes on after the lookahead.
  const auto end_lookahead = [&](const Frame& frame, bool holds) {
    const Node& lookahead_node = nodes[node_of(frame.kind_and_node)];
    position = frame.position;
    run_begin = frame.a;
    --depth;
    if constexpr (!kRemember) {
      // An inner lookahead that held left its captures without undo
      // records; libstdc++ made them in a copy that a failing body drops.
      if (lookaheads[lookahead_node.arg].has_inner_lookahead) {
        const auto saved = capture_snapshots_.end() - static_cast<std::ptrdiff_t>(captures_.size());
        if (!holds) std::copy(saved, capture_snapshots_.end(), captures_.begin());
        capture_snapshots_.erase(saved, capture_snapshots_.end());
      }
    } else {
      const RegexProgram::Lookahead& lookahead = lookaheads[lookahead_node.arg];
      // Pairs entered on the way to a match are no failures; in a body whose
      // `^` or `\b` depend on its start, failures hold for that start only.
      if (holds || lookahead.depends_on_start) {
        spend(forget_tried(lookahead.first_node, lookahead.last_node, frame.position, high_water));
      }
      high_water = std::max(frame.b, high_water);
      known[std::size_t{frame.position} * lookahead_count + lookahead_node.arg] =
          holds ? kLookaheadHolds : kLookaheadFails;
    }
    return holds != lookahead_node.flag;
  };

  // A byte loop ("a*", ".*"), which libstdc++ runs as a kRepeat over one
  // byte, is run as a scan. Its loop counts follow what libstdc++'s would
  // be: entering at a position counts one more visit there (refused at the
  // third), and while the walk goes on after leaving at `exit`, the count
  // is the one set by the visit at the byte before.
  const auto entry_count = [&](LoopCount visits) {
    return (visits.count > 0 && visits.position == position) ? visits.count + 1 : 1;
  };
  const auto loop_count_after = [](uint32_t exit, uint32_t entered, uint32_t count) {
    return exit - 1 == entered ? LoopCount{entered, count} : LoopCount{exit - 1, 1};
  };
  const auto tried_before = [&](uint32_t loop, uint32_t at) {
    const std::size_t bit = std::size_t{at} * node_count + loop;
    uint64_t& word = tried[bit >> 6];
    const uint64_t mask = uint64_t{1} << (bit & 63);
    const bool before = (word & mask) != 0;
    word |= mask;
    return before;
  };
  // How far a greedy byte loop entered at `position` reaches. Remembering
  // tried pairs, it stops before a position where the loop was entered
  // already: the ways on from there were all tried.
  const auto take_bytes = [&](uint32_t loop, uint32_t class_index) {
    if constexpr (!kRemember) {
      const LoopCount visits = loop_counts[loop];
      if (visits.count >= 2 && visits.position == position) return position;
    }
    const ByteSet& set = classes[class_index];
    uint32_t end = position;
    while (end < size && set.contains(subject[end])) {
      if (kRemember && tried_before(loop, end + 1)) break;
      ++end;
    }
    spend((end - position) / 8);
    if (end > high_water) high_water = end;
    return end;
  };
  // A lazy byte loop takes one more byte after the way on at `position`
  // failed; false when it cannot.
  const auto take_one_more = [&](const Frame& frame) {
    const uint32_t loop = node_of(frame.kind_and_node);
    const Node& current = nodes[loop];
    if (position >= size || !classes[current.arg].contains(subject[position])) return false;
    uint32_t count = frame.b;
    if constexpr (kRemember) {
      if (tried_before(loop, position + 1)) return false;
    } else {
      if (position == frame.a) {
        const LoopCount visits = loop_counts[loop];
        if (visits.count >= 2 && visits.position == position) return false;
        push(kRestoreLoop, loop, position, visits.position, visits.count);
        count = entry_count(visits);
      }
      loop_counts[loop] = loop_count_after(position + 1, frame.a, count);
    }
    push(kLoopMore, loop, position + 1, frame.a, count);
    node = current.next;
    if (++position > high_water) high_water = position;
    return true;
  };

  // Moves `start` to the next start where a match may begin; false when
  // there is none left.
  const auto next_start = [&](bool first) {
    for (uint32_t candidate = first ? 0 : start + 1; candidate <= size; ++candidate) {
      if (candidate > 0) {
        if (anchored) return false;
        if (!previous_available_) {
          // From the second attempt on, libstdc++ looks at the byte before
          // the start, which changes what `^` and `\b` inside a lookahead
          // answer.
          previous_available_ = true;
          if (kRemember && program_->has_start_dependent_lookahead()) spend(forget_everything());
        }
      }
      if (has_first_bytes && (candidate == size || !first_bytes.contains(subject[candidate]))) {
        continue;
      }
      start = candidate;
      node = program_->start();
      position = run_begin = high_water = start;
      if (reset_captures) std::fill(captures_.begin(), captures_.end(), Capture{});
      return true;
    }
    return false;
  };

  if (!next_start(true)) return leave(RegexOutcome::kNoMatch);
  for (;;) {
    if (steps_left == 0 || !make_room()) return leave(RegexOutcome::kAbandoned);
    --steps_left;
    bool entered = true;
    if constexpr (kRemember) {
      const std::size_t bit = std::size_t{position} * node_count + node;
      uint64_t& word = tried[bit >> 6];
      const uint64_t mask = uint64_t{1} << (bit & 63);
      entered = (word & mask) == 0;
      word |= mask;
    }
    if (entered) {
      const Node& current = nodes[node];
      switch (current.op) {
        case Op::kByte:
          if (position < size && subject[position] == current.arg) {
            if (++position > high_water) high_water = position;
            node = current.next;
            continue;
          }
          break;
        case Op::kClass:
          if (position < size && classes[current.arg].contains(subject[position])) {
            if (++position > high_water) high_water = position;
            node = current.next;
            continue;
          }
          break;
        case Op::kAnyByte:
          if (position < size && subject[position] != '\n' && subject[position] != '\r') {
            if (++position > high_water) high_water = position;
            node = current.next;
            continue;
          }
          break;
        case Op::kAlternative:
          push(kAlternativeNext, node, position);
          node = current.alt;
          continue;
        case Op::kRepeat:
          if (current.flag) {
            push(kLazyMore, node, position);
            node = current.next;
            continue;
          }
          push(kRepeatNext, node, position);
          if (enter_loop(node)) continue;
          break;
        case Op::kByteLoop:
          if (current.flag) {
            push(kLoopMore, node, position, position);
            node = current.next;
            continue;
          } else {
            const uint32_t end = take_bytes(node, current.arg);
            if (end == position) {
              node = current.next;
              continue;
            }
            if constexpr (!kRemember) {
              const LoopCount visits = loop_counts[node];
              push(kRestoreLoop, node, position, visits.position, visits.count);
              const uint32_t count = entry_count(visits);
              loop_counts[node] = loop_count_after(end, position, count);
              push(kLoopBack, node, end - 1, position, count);
            } else {
              push(kLoopBack, node, end - 1, position);
            }
            node = current.next;
            position = end;
            continue;
          }
        case Op::kGroupBegin:
          if constexpr (!kRemember) {
            push(kRestoreFirst, current.arg, position, captures[current.arg].first);
            captures[current.arg].first = position;
          }
          node = current.next;
          continue;
        case Op::kGroupEnd:
          if constexpr (!kRemember) {
            Capture& group = captures[current.arg];
            push(kRestoreGroup, current.arg, group.matched ? 1 : 0, group.first, group.second);
            group.second = position;
            group.matched = true;
          }
          node = current.next;
          continue;
        case Op::kLineBegin:
          if (position == run_begin && !previous_available_) {
            node = current.next;
            continue;
          }
          break;
        case Op::kLineEnd:
          if (position == size) {
            node = current.next;
            continue;
          }
          break;
        case Op::kWordBoundary:
          if (at_word_boundary(position, run_begin) != current.flag) {
            node = current.next;
            continue;
          }
          break;
        case Op::kLookahead:
          if constexpr (kRemember) {
            const uint8_t answer = known[std::size_t{position} * lookahead_count + current.arg];
            if (answer != 0) {
              if ((answer == kLookaheadHolds) != current.flag) {
                node = current.next;
                continue;
              }
              break;
            }
          }
          if constexpr (!kRemember) {
            if (lookaheads[current.arg].has_inner_lookahead) {
              capture_snapshots_.insert(capture_snapshots_.end(), captures_.begin(),
                                        captures_.end());
            }
          }
          push(kLookaheadRun, node, position, run_begin, high_water);
          ++depth;
          run_begin = position;
          high_water = position;
          node = current.alt;
          continue;
        case Op::kBackReference: {
          const Capture& group = captures[current.arg];
          // A group that has not matched matches nothing (libstdc++).
          if (!group.matched || group.second < group.first) break;
          const uint32_t length = group.second - group.first;
          if (size - position < length) break;
          if (length > steps_left) return leave(RegexOutcome::kAbandoned);
          steps_left -= length;
          if (!std::equal(subject + group.first, subject + group.second, subject + position)) {
            break;
          }
          position += length;
          node = current.next;
          continue;
        }
        case Op::kAccept: {
          if (depth == 0) return leave(RegexOutcome::kMatch);
          // The innermost lookahead's body matched. What it saved is dropped;
          // the captures it made stay, as libstdc++ copies them out.
          assert(top > base);
          while (kind_of(top[-1].kind_and_node) != kLookaheadRun) {
            const Frame& frame = top[-1];
            if (kind_of(frame.kind_and_node) == kRestoreLoop) {
              loop_counts[node_of(frame.kind_and_node)] = LoopCount{frame.a, frame.b};
            }
            --top;
          }
          const Frame frame = *--top;
          if (end_lookahead(frame, true)) {
            node = nodes[node_of(frame.kind_and_node)].next;
            continue;
          }
          break;
        }
        case Op::kEmpty:
          node = current.next;
          continue;
      }
    }

    // The path failed: resume at the most recent choice.
    for (bool resumed = false; !resumed;) {
      if (top == base) {
        if (!next_start(false)) return leave(RegexOutcome::kNoMatch);
        break;
      }
      const Frame frame = *--top;
      const uint32_t saved = node_of(frame.kind_and_node);
      switch (kind_of(frame.kind_and_node)) {
        case kAlternativeNext:
        case kRepeatNext:
          node = nodes[saved].next;
          position = frame.position;
          resumed = true;
          break;
        case kLazyMore:
          position = frame.position;
          resumed = enter_loop(saved);
          break;
        case kRestoreLoop:
          loop_counts[saved] = LoopCount{frame.a, frame.b};
          break;
        case kRestoreFirst:
          captures[saved].first = frame.a;
          break;
        case kRestoreGroup:
          captures[saved] = Capture{frame.a, frame.b, frame.position != 0};
          break;
        case kLoopBack:
          if (frame.position > frame.a) {
            *top++ = Frame{frame.kind_and_node, frame.position - 1, frame.a, frame.b};
            if constexpr (!kRemember) {
              loop_counts[saved] = loop_count_after(frame.position, frame.a, frame.b);
            }
          } else if constexpr (!kRemember) {
            // The last exit, where the loop was entered: as it was then,
            // which the kRestoreLoop below holds.
            loop_counts[saved] = LoopCount{top[-1].a, top[-1].b};
          }
          node = nodes[saved].next;
          position = frame.position;
          resumed = true;
          break;
        case kLoopMore:
          position = frame.position;
          resumed = take_one_more(frame);
          break;
        case kLookaheadRun:  // its body failed everywhere
          if (end_lookahead(frame, false)) {
            node = nodes[saved].next;
            resumed = true;
          }
          break;
      }
    }
  }
}

RegexOutcome RegexMatcher::search(const RegexProgram& program, std::string_view subject,
                                  RegexStepBudget& budget, Strategy strategy) {
  if (!program.accepted()) return RegexOutcome::kNoMatch;
  // Positions are 32-bit; SQLite's texts are far shorter.
  if (subject.size() >= RegexProgram::kNoNode) return RegexOutcome::kAbandoned;
  if (program.has_back_references() && subject.size() > kMaxBackReferenceSubjectBytes) {
    return RegexOutcome::kNoMatch;
  }
  program_ = &program;
  subject_ = reinterpret_cast<const unsigned char*>(subject.data());
  size_ = static_cast<uint32_t>(subject.size());
  node_count_ = static_cast<uint32_t>(program.nodes().size());
  steps_left_ = budget.left_;
  previous_available_ = false;
  filter_starts_ = strategy == Strategy::kAuto;

  // In 64 bits: on a 32-bit host the product of a long subject could wrap.
  const uint64_t pairs = uint64_t{node_count_} * (uint64_t{size_} + 1);
  const bool remember =
      strategy == Strategy::kAuto && !program.has_back_references() && pairs <= kMaxRememberedPairs;
  if (remember) {
    tried_.assign(static_cast<std::size_t>((pairs + 63) / 64), 0);
    lookahead_known_.assign(program.lookaheads().size() * (std::size_t{size_} + 1), 0);
    charge(tried_.size() / 16);
  } else {
    captures_.assign(program.group_count(), Capture{});
    if (loop_counts_.size() < node_count_) loop_counts_.resize(node_count_);
  }

  const RegexOutcome outcome = remember ? run<true>() : run<false>();
  budget.left_ = steps_left_;
  return outcome;
}

}  // namespace orzu
