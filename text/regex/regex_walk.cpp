#include "text/regex/regex_walk.h"

#include <algorithm>
#include <cassert>

namespace orzu {
namespace {

using Op = RegexProgram::Op;
using Node = RegexProgram::Node;
using Frame = RegexScratch::Frame;
using Capture = RegexScratch::Capture;
using LoopCount = RegexScratch::LoopCount;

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

// What entering a node did.
enum class Entry : uint8_t { kMovedOn, kFailed, kMatched, kOutOfSteps };

// One search: the attempts at every start, each followed the way libstdc++'s
// depth-first executor follows it. Entering a node either moves on (to
// `next`, or to `alt` after saving a choice) or fails; a failure resumes at
// the most recent choice, undoing what was done since, and when none is left
// the next attempt begins. kRemember: the (node, position) pairs already
// entered are remembered and never entered again; without it, the loop
// counts and captures are kept as libstdc++ keeps them.
//
// Every member function is inlined into walk_regex, where the walk is a local
// object that nothing else sees: the compiler then keeps its state in
// registers as it would locals. (Called out of line, the walk's state lives
// in memory and a search takes two to three times as long.)
template <bool kRemember>
class RegexWalk {
 public:
  RegexWalk(const RegexProgram& program, std::string_view subject, uint64_t steps,
            bool skip_impossible_starts, RegexScratch& scratch)
      : program_(program),
        nodes_(program.nodes().data()),
        classes_(program.classes().data()),
        lookaheads_(program.lookaheads().data()),
        lookahead_count_(program.lookaheads().size()),
        subject_(reinterpret_cast<const unsigned char*>(subject.data())),
        size_(static_cast<uint32_t>(subject.size())),
        node_count_(program.nodes().size()),
        scratch_(scratch),
        tried_(scratch.tried.data()),
        known_(scratch.lookahead_known.data()),
        captures_(scratch.captures.data()),
        loop_counts_(scratch.loop_counts.data()),
        anchored_(skip_impossible_starts && program.anchored_at_start()),
        has_first_bytes_(skip_impossible_starts && program.has_first_bytes()),
        // Captures are undone with the path, but for those a lookahead leaves.
        reset_captures_(!kRemember && !program.lookaheads().empty()),
        steps_left_(steps) {}

  RegexOutcome run();
  uint64_t steps_left() const { return steps_left_; }

 private:
  void push(uint32_t kind, uint32_t saved, uint32_t at, uint32_t a = 0, uint32_t b = 0) {
    *top_++ = Frame{kind << kKindShift | saved, at, a, b};
  }
  void spend(uint64_t steps) { steps_left_ = steps < steps_left_ ? steps_left_ - steps : 0; }
  void reach(uint32_t end) {
    if (end > high_water_) high_water_ = end;
  }

  bool make_room();
  RegexOutcome leave(RegexOutcome outcome);
  bool next_start(bool first);
  Entry enter();
  Entry enter_byte_loop(const Node& current);
  Entry enter_lookahead(const Node& current);
  Entry accept();
  bool resume();
  bool enter_loop(uint32_t loop);
  bool end_lookahead(const Frame& frame, bool holds);
  bool tried_before(uint32_t node, uint32_t at);
  uint32_t take_bytes(uint32_t loop, uint32_t class_index);
  bool take_one_more(const Frame& frame);
  bool at_word_boundary() const;
  uint64_t forget_tried(uint32_t first_node, uint32_t last_node, uint32_t from, uint32_t to);
  uint64_t forget_everything();

  // A byte loop ("a*", ".*"), which libstdc++ runs as a kRepeat over one
  // byte, is run as a scan. Its loop counts follow what libstdc++'s would
  // be: entering at a position counts one more visit there (refused at the
  // third), and while the walk goes on after leaving at `exit`, the count
  // is the one set by the visit at the byte before.
  uint32_t entry_count(LoopCount visits) const {
    return (visits.count > 0 && visits.position == position_) ? visits.count + 1 : 1;
  }
  static LoopCount loop_count_after(uint32_t exit, uint32_t entered, uint32_t count) {
    return exit - 1 == entered ? LoopCount{entered, count} : LoopCount{exit - 1, 1};
  }

  const RegexProgram& program_;
  const Node* const nodes_;
  const ByteSet* const classes_;
  const RegexProgram::Lookahead* const lookaheads_;
  const std::size_t lookahead_count_;
  const unsigned char* const subject_;
  const uint32_t size_;
  const std::size_t node_count_;
  RegexScratch& scratch_;
  // The scratch arrays of a fixed size for this search.
  uint64_t* const tried_;
  uint8_t* const known_;
  Capture* const captures_;
  LoopCount* const loop_counts_;
  const bool anchored_;
  const bool has_first_bytes_;
  const bool reset_captures_;

  uint64_t steps_left_;
  uint32_t high_water_ = 0;  // the furthest position the current lookahead reached
  Frame* base_ = nullptr;    // the frames, in scratch_.frames used as a plain array
  Frame* top_ = nullptr;
  Frame* limit_ = nullptr;
  uint32_t start_ = 0;
  uint32_t node_ = 0;
  uint32_t position_ = 0;
  uint32_t run_begin_ = 0;           // where the innermost run (the attempt, or a lookahead) began
  uint32_t depth_ = 0;               // lookaheads being run
  bool previous_available_ = false;  // the attempt starts after the subject's first byte
};

template <bool kRemember>
[[gnu::always_inline]] inline RegexOutcome RegexWalk<kRemember>::run() {
  if (scratch_.frames.empty()) scratch_.frames.resize(256);
  base_ = top_ = scratch_.frames.data();
  limit_ = base_ + scratch_.frames.size();
  if (!next_start(true)) return leave(RegexOutcome::kNoMatch);
  for (;;) {
    if (steps_left_ == 0 || !make_room()) return leave(RegexOutcome::kAbandoned);
    --steps_left_;
    switch (enter()) {
      case Entry::kMovedOn:
        continue;
      case Entry::kMatched:
        return leave(RegexOutcome::kMatch);
      case Entry::kOutOfSteps:
        return leave(RegexOutcome::kAbandoned);
      case Entry::kFailed:
        if (!resume()) return leave(RegexOutcome::kNoMatch);
        break;
    }
  }
}

// Room for the two frames that entering a node may push.
template <bool kRemember>
[[gnu::always_inline]] inline bool RegexWalk<kRemember>::make_room() {
  if (limit_ - top_ >= 2) return true;
  std::vector<Frame>& frames = scratch_.frames;
  if (frames.size() >= kMaxRegexBacktrackFrames) return false;
  const std::size_t used = static_cast<std::size_t>(top_ - base_);
  frames.resize(std::min(kMaxRegexBacktrackFrames + 2, frames.size() * 2));
  base_ = frames.data();
  top_ = base_ + used;
  limit_ = base_ + frames.size();
  return true;
}

// Leaves the search: the loop counts must be zero between searches.
template <bool kRemember>
[[gnu::always_inline]] inline RegexOutcome RegexWalk<kRemember>::leave(RegexOutcome outcome) {
  scratch_.capture_snapshots.clear();
  for (; top_ != base_; --top_) {
    const Frame& frame = top_[-1];
    if (kind_of(frame.kind_and_node) == kRestoreLoop) {
      loop_counts_[node_of(frame.kind_and_node)] = LoopCount{frame.a, frame.b};
    }
  }
  if (outcome == RegexOutcome::kAbandoned) steps_left_ = 0;
  return outcome;
}

// Moves `start_` to the next start where a match may begin; false when
// there is none left.
template <bool kRemember>
[[gnu::always_inline]] inline bool RegexWalk<kRemember>::next_start(bool first) {
  const ByteSet& first_bytes = program_.first_bytes();
  for (uint32_t candidate = first ? 0 : start_ + 1; candidate <= size_; ++candidate) {
    if (candidate > 0) {
      if (anchored_) return false;
      if (!previous_available_) {
        // From the second attempt on, libstdc++ looks at the byte before
        // the start, which changes what `^` and `\b` inside a lookahead
        // answer.
        previous_available_ = true;
        if (kRemember && program_.has_start_dependent_lookahead()) spend(forget_everything());
      }
    }
    if (has_first_bytes_ && (candidate == size_ || !first_bytes.contains(subject_[candidate]))) {
      continue;
    }
    start_ = candidate;
    node_ = program_.start();
    position_ = run_begin_ = high_water_ = start_;
    if (reset_captures_) std::fill(scratch_.captures.begin(), scratch_.captures.end(), Capture{});
    return true;
  }
  return false;
}

template <bool kRemember>
[[gnu::always_inline]] inline Entry RegexWalk<kRemember>::enter() {
  if (kRemember && tried_before(node_, position_)) return Entry::kFailed;
  const Node& current = nodes_[node_];
  switch (current.op) {
    case Op::kByte:
      if (position_ < size_ && subject_[position_] == current.arg) {
        reach(++position_);
        node_ = current.next;
        return Entry::kMovedOn;
      }
      return Entry::kFailed;
    case Op::kClass:
      if (position_ < size_ && classes_[current.arg].contains(subject_[position_])) {
        reach(++position_);
        node_ = current.next;
        return Entry::kMovedOn;
      }
      return Entry::kFailed;
    case Op::kAnyByte:
      if (position_ < size_ && subject_[position_] != '\n' && subject_[position_] != '\r') {
        reach(++position_);
        node_ = current.next;
        return Entry::kMovedOn;
      }
      return Entry::kFailed;
    case Op::kAlternative:
      push(kAlternativeNext, node_, position_);
      node_ = current.alt;
      return Entry::kMovedOn;
    case Op::kRepeat:
      if (current.flag) {
        push(kLazyMore, node_, position_);
        node_ = current.next;
        return Entry::kMovedOn;
      }
      push(kRepeatNext, node_, position_);
      return enter_loop(node_) ? Entry::kMovedOn : Entry::kFailed;
    case Op::kByteLoop:
      return enter_byte_loop(current);
    case Op::kGroupBegin:
      if constexpr (!kRemember) {
        Capture& group = captures_[current.arg];
        push(kRestoreFirst, current.arg, position_, group.first);
        group.first = position_;
      }
      node_ = current.next;
      return Entry::kMovedOn;
    case Op::kGroupEnd:
      if constexpr (!kRemember) {
        Capture& group = captures_[current.arg];
        push(kRestoreGroup, current.arg, group.matched ? 1 : 0, group.first, group.second);
        group.second = position_;
        group.matched = true;
      }
      node_ = current.next;
      return Entry::kMovedOn;
    case Op::kLineBegin:
      if (position_ == run_begin_ && !previous_available_) {
        node_ = current.next;
        return Entry::kMovedOn;
      }
      return Entry::kFailed;
    case Op::kLineEnd:
      if (position_ == size_) {
        node_ = current.next;
        return Entry::kMovedOn;
      }
      return Entry::kFailed;
    case Op::kWordBoundary:
      if (at_word_boundary() != current.flag) {
        node_ = current.next;
        return Entry::kMovedOn;
      }
      return Entry::kFailed;
    case Op::kLookahead:
      return enter_lookahead(current);
    case Op::kBackReference: {
      const Capture& group = captures_[current.arg];
      // A group that has not matched matches nothing (libstdc++).
      if (!group.matched || group.second < group.first) return Entry::kFailed;
      const uint32_t length = group.second - group.first;
      if (size_ - position_ < length) return Entry::kFailed;
      if (length > steps_left_) return Entry::kOutOfSteps;
      steps_left_ -= length;
      if (!std::equal(subject_ + group.first, subject_ + group.second, subject_ + position_)) {
        return Entry::kFailed;
      }
      position_ += length;
      node_ = current.next;
      return Entry::kMovedOn;
    }
    case Op::kAccept:
      return accept();
    case Op::kEmpty:
      node_ = current.next;
      return Entry::kMovedOn;
  }
  return Entry::kFailed;
}

template <bool kRemember>
[[gnu::always_inline]] inline Entry RegexWalk<kRemember>::enter_byte_loop(const Node& current) {
  if (current.flag) {
    push(kLoopMore, node_, position_, position_);
    node_ = current.next;
    return Entry::kMovedOn;
  }
  const uint32_t end = take_bytes(node_, current.arg);
  if (end == position_) {
    node_ = current.next;
    return Entry::kMovedOn;
  }
  if constexpr (!kRemember) {
    const LoopCount visits = loop_counts_[node_];
    push(kRestoreLoop, node_, position_, visits.position, visits.count);
    const uint32_t count = entry_count(visits);
    loop_counts_[node_] = loop_count_after(end, position_, count);
    push(kLoopBack, node_, end - 1, position_, count);
  } else {
    push(kLoopBack, node_, end - 1, position_);
  }
  node_ = current.next;
  position_ = end;
  return Entry::kMovedOn;
}

template <bool kRemember>
[[gnu::always_inline]] inline Entry RegexWalk<kRemember>::enter_lookahead(const Node& current) {
  if constexpr (kRemember) {
    const uint8_t answer = known_[std::size_t{position_} * lookahead_count_ + current.arg];
    if (answer != 0) {
      if ((answer == kLookaheadHolds) == current.flag) return Entry::kFailed;
      node_ = current.next;
      return Entry::kMovedOn;
    }
  } else if (lookaheads_[current.arg].has_inner_lookahead) {
    scratch_.capture_snapshots.insert(scratch_.capture_snapshots.end(), scratch_.captures.begin(),
                                      scratch_.captures.end());
  }
  push(kLookaheadRun, node_, position_, run_begin_, high_water_);
  ++depth_;
  run_begin_ = position_;
  high_water_ = position_;
  node_ = current.alt;
  return Entry::kMovedOn;
}

// The end of the pattern, or of the innermost lookahead's body.
template <bool kRemember>
[[gnu::always_inline]] inline Entry RegexWalk<kRemember>::accept() {
  if (depth_ == 0) return Entry::kMatched;
  // The body matched. What it saved is dropped; the captures it made stay,
  // as libstdc++ copies them out.
  assert(top_ > base_);
  while (kind_of(top_[-1].kind_and_node) != kLookaheadRun) {
    const Frame& frame = top_[-1];
    if (kind_of(frame.kind_and_node) == kRestoreLoop) {
      loop_counts_[node_of(frame.kind_and_node)] = LoopCount{frame.a, frame.b};
    }
    --top_;
  }
  const Frame frame = *--top_;
  if (!end_lookahead(frame, true)) return Entry::kFailed;
  node_ = nodes_[node_of(frame.kind_and_node)].next;
  return Entry::kMovedOn;
}

// The path failed: resumes at the most recent choice, or at the next start
// when none is left; false when no start is left either.
template <bool kRemember>
[[gnu::always_inline]] inline bool RegexWalk<kRemember>::resume() {
  for (;;) {
    if (top_ == base_) return next_start(false);
    const Frame frame = *--top_;
    const uint32_t saved = node_of(frame.kind_and_node);
    switch (kind_of(frame.kind_and_node)) {
      case kAlternativeNext:
      case kRepeatNext:
        node_ = nodes_[saved].next;
        position_ = frame.position;
        return true;
      case kLazyMore:
        position_ = frame.position;
        if (enter_loop(saved)) return true;
        break;
      case kRestoreLoop:
        loop_counts_[saved] = LoopCount{frame.a, frame.b};
        break;
      case kRestoreFirst:
        captures_[saved].first = frame.a;
        break;
      case kRestoreGroup:
        captures_[saved] = Capture{frame.a, frame.b, frame.position != 0};
        break;
      case kLoopBack:
        if (frame.position > frame.a) {
          *top_++ = Frame{frame.kind_and_node, frame.position - 1, frame.a, frame.b};
          if constexpr (!kRemember) {
            loop_counts_[saved] = loop_count_after(frame.position, frame.a, frame.b);
          }
        } else if constexpr (!kRemember) {
          // The last exit, where the loop was entered: as it was then,
          // which the kRestoreLoop below holds.
          loop_counts_[saved] = LoopCount{top_[-1].a, top_[-1].b};
        }
        node_ = nodes_[saved].next;
        position_ = frame.position;
        return true;
      case kLoopMore:
        position_ = frame.position;
        if (take_one_more(frame)) return true;
        break;
      case kLookaheadRun:  // its body failed everywhere
        if (end_lookahead(frame, false)) {
          node_ = nodes_[saved].next;
          return true;
        }
        break;
    }
  }
}

// libstdc++'s rule for entering a loop's body again: a loop may be entered
// twice at one position (so that an empty round can still set a capture),
// never a third time, which ends empty loops such as "(a*)*". Remembering
// tried pairs makes the rule unneeded: no pair is entered twice.
template <bool kRemember>
[[gnu::always_inline]] inline bool RegexWalk<kRemember>::enter_loop(uint32_t loop) {
  if constexpr (!kRemember) {
    LoopCount& visits = loop_counts_[loop];
    if (visits.count == 0 || visits.position != position_) {
      push(kRestoreLoop, loop, position_, visits.position, visits.count);
      visits = LoopCount{position_, 1};
    } else if (visits.count < 2) {
      push(kRestoreLoop, loop, position_, visits.position, visits.count);
      ++visits.count;
    } else {
      return false;
    }
  }
  node_ = nodes_[loop].alt;
  return true;
}

// Ends the innermost lookahead's run with its answer, back where it began;
// true when the walk goes on after the lookahead.
template <bool kRemember>
[[gnu::always_inline]] inline bool RegexWalk<kRemember>::end_lookahead(const Frame& frame,
                                                                       bool holds) {
  const Node& lookahead_node = nodes_[node_of(frame.kind_and_node)];
  const RegexProgram::Lookahead& lookahead = lookaheads_[lookahead_node.arg];
  position_ = frame.position;
  run_begin_ = frame.a;
  --depth_;
  if constexpr (!kRemember) {
    // An inner lookahead that held left its captures without undo records;
    // libstdc++ made them in a copy that a failing body drops.
    if (lookahead.has_inner_lookahead) {
      std::vector<Capture>& snapshots = scratch_.capture_snapshots;
      const auto saved = snapshots.end() - static_cast<std::ptrdiff_t>(scratch_.captures.size());
      if (!holds) std::copy(saved, snapshots.end(), scratch_.captures.begin());
      snapshots.erase(saved, snapshots.end());
    }
  } else {
    // Pairs entered on the way to a match are no failures; in a body whose
    // `^` or `\b` depend on its start, failures hold for that start only.
    if (holds || lookahead.depends_on_start) {
      spend(forget_tried(lookahead.first_node, lookahead.last_node, frame.position, high_water_));
    }
    high_water_ = std::max(frame.b, high_water_);
    known_[std::size_t{frame.position} * lookahead_count_ + lookahead_node.arg] =
        holds ? kLookaheadHolds : kLookaheadFails;
  }
  return holds != lookahead_node.flag;
}

// Remembering: whether node `node` was entered at `at` already; it is now.
template <bool kRemember>
[[gnu::always_inline]] inline bool RegexWalk<kRemember>::tried_before(uint32_t node, uint32_t at) {
  const std::size_t bit = std::size_t{at} * node_count_ + node;
  uint64_t& word = tried_[bit >> 6];
  const uint64_t mask = uint64_t{1} << (bit & 63);
  const bool before = (word & mask) != 0;
  word |= mask;
  return before;
}

// How far a greedy byte loop entered at `position_` reaches. Remembering
// tried pairs, it stops before a position where the loop was entered
// already: the ways on from there were all tried.
template <bool kRemember>
[[gnu::always_inline]] inline uint32_t RegexWalk<kRemember>::take_bytes(uint32_t loop,
                                                                        uint32_t class_index) {
  if constexpr (!kRemember) {
    const LoopCount visits = loop_counts_[loop];
    if (visits.count >= 2 && visits.position == position_) return position_;
  }
  const ByteSet& set = classes_[class_index];
  uint32_t end = position_;
  while (end < size_ && set.contains(subject_[end])) {
    if (kRemember && tried_before(loop, end + 1)) break;
    ++end;
  }
  spend((end - position_) / 8);
  reach(end);
  return end;
}

// A lazy byte loop takes one more byte after the way on at `position_`
// failed; false when it cannot.
template <bool kRemember>
[[gnu::always_inline]] inline bool RegexWalk<kRemember>::take_one_more(const Frame& frame) {
  const uint32_t loop = node_of(frame.kind_and_node);
  const Node& current = nodes_[loop];
  if (position_ >= size_ || !classes_[current.arg].contains(subject_[position_])) return false;
  uint32_t count = frame.b;
  if constexpr (kRemember) {
    if (tried_before(loop, position_ + 1)) return false;
  } else {
    if (position_ == frame.a) {
      const LoopCount visits = loop_counts_[loop];
      if (visits.count >= 2 && visits.position == position_) return false;
      push(kRestoreLoop, loop, position_, visits.position, visits.count);
      count = entry_count(visits);
    }
    loop_counts_[loop] = loop_count_after(position_ + 1, frame.a, count);
  }
  push(kLoopMore, loop, position_ + 1, frame.a, count);
  node_ = current.next;
  reach(++position_);
  return true;
}

// As libstdc++ decides it: inside a lookahead, which runs as a search of its
// own from where it stands, the byte before that point is not looked at in
// the first attempt (the one that starts at the beginning of the subject).
template <bool kRemember>
[[gnu::always_inline]] inline bool RegexWalk<kRemember>::at_word_boundary() const {
  const bool word_before = (position_ != run_begin_ || previous_available_) && position_ > 0 &&
                           is_word_byte(subject_[position_ - 1]);
  const bool word_after = position_ < size_ && is_word_byte(subject_[position_]);
  return word_before != word_after;
}

// Both give the steps their work is worth.
template <bool kRemember>
[[gnu::always_inline]] inline uint64_t RegexWalk<kRemember>::forget_tried(uint32_t first_node,
                                                                          uint32_t last_node,
                                                                          uint32_t from,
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

template <bool kRemember>
[[gnu::always_inline]] inline uint64_t RegexWalk<kRemember>::forget_everything() {
  std::fill(scratch_.tried.begin(), scratch_.tried.end(), 0);
  std::fill(scratch_.lookahead_known.begin(), scratch_.lookahead_known.end(), 0);
  return scratch_.tried.size() / 16 + scratch_.lookahead_known.size() / 64;
}

}  // namespace

RegexOutcome walk_regex(const RegexProgram& program, std::string_view subject,
                        RegexStepBudget& budget, RegexShortcuts shortcuts, RegexScratch& scratch) {
  if (!program.accepted()) return RegexOutcome::kNoMatch;
  // Positions are 32-bit; SQLite's texts are far shorter.
  if (subject.size() >= RegexProgram::kNoNode) return RegexOutcome::kAbandoned;
  if (program.has_back_references() && subject.size() > kMaxBackReferenceSubjectBytes) {
    return RegexOutcome::kNoMatch;
  }
  const std::size_t node_count = program.nodes().size();
  // In 64 bits: on a 32-bit host the product of a long subject could wrap.
  const uint64_t pairs = uint64_t{node_count} * (uint64_t{subject.size()} + 1);
  const bool remember = shortcuts.remember_tried && !program.has_back_references() &&
                        pairs <= kMaxRememberedRegexPairs;
  uint64_t steps = budget.left();
  if (remember) {
    scratch.tried.assign(static_cast<std::size_t>((pairs + 63) / 64), 0);
    scratch.lookahead_known.assign(program.lookaheads().size() * (subject.size() + 1), 0);
    const uint64_t clearing = scratch.tried.size() / 16;
    steps = clearing < steps ? steps - clearing : 0;
  } else {
    scratch.captures.assign(program.group_count(), Capture{});
    if (scratch.loop_counts.size() < node_count) scratch.loop_counts.resize(node_count);
  }

  RegexOutcome outcome;
  uint64_t steps_left;
  if (remember) {
    RegexWalk<true> walk(program, subject, steps, shortcuts.skip_impossible_starts, scratch);
    outcome = walk.run();
    steps_left = walk.steps_left();
  } else {
    RegexWalk<false> walk(program, subject, steps, shortcuts.skip_impossible_starts, scratch);
    outcome = walk.run();
    steps_left = walk.steps_left();
  }
  budget.spend(budget.left() - steps_left);
  return outcome;
}

}  // namespace orzu
