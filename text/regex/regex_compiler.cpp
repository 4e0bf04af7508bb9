#include "text/regex/regex_compiler.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/regex/regex_classes.h"
#include "text/regex/regex_scanner.h"

namespace orzu {
namespace {

using Op = RegexProgram::Op;
using Node = RegexProgram::Node;
using Token = RegexToken;
constexpr uint32_t kNoNode = RegexProgram::kNoNode;

bool has_alt(Op op) {
  return op == Op::kAlternative || op == Op::kRepeat || op == Op::kByteLoop || op == Op::kLookahead;
}

}  // namespace

class RegexCompiler {
 public:
  explicit RegexCompiler(std::string_view pattern) : scanner_(pattern) {}

  RegexProgram compile() {
    RegexProgram program;
    try {
      const Fragment whole = parse();
      finish(whole, program);
      program.refusal_ = RegexRefusal::kNone;
    } catch (const RegexRefused& refused) {
      program = RegexProgram();
      program.refusal_ = refused.reason;
    }
    return program;
  }

 private:
  // A piece of automaton entered at `start`; `end` is its last node, whose
  // `next` is still to be linked.
  struct Fragment {
    uint32_t start;
    uint32_t end;
  };

  // A group being parsed (the whole pattern is the outermost one).
  struct Context {
    enum class Kind { kWhole, kCapture, kNonCapturing, kLookahead };

    static Context open(Kind kind, uint32_t first_node, uint32_t opening = kNoNode,
                        uint32_t group = 0, bool negative = false) {
      Context context;
      context.kind = kind;
      context.first_node = first_node;
      context.opening = opening;
      context.group = group;
      context.negative = negative;
      return context;
    }

    Kind kind = Kind::kWhole;
    bool negative = false;
    uint32_t group = 0;
    uint32_t opening = kNoNode;        // its kGroupBegin, or the empty node that opens `(?:`
    uint32_t first_node = 0;           // nodes from here on belong to the group
    std::optional<Fragment> left;      // the alternatives before the last '|'
    std::optional<Fragment> sequence;  // the alternative being read
  };

  uint32_t add(Op op, uint32_t arg = 0, bool flag = false, uint32_t alt = kNoNode,
               uint32_t next = kNoNode) {
    if (nodes_.size() >= kMaxRegexProgramNodes) refuse_pattern(RegexRefusal::kTooLarge);
    nodes_.push_back(Node{op, flag, next, alt, arg});
    return static_cast<uint32_t>(nodes_.size() - 1);
  }
  // An empty node that passes on to its `next`; removed by finish().
  uint32_t add_empty() { return add(Op::kEmpty); }
  void link(uint32_t from, uint32_t to) { nodes_[from].next = to; }

  void append(Context& context, Fragment fragment) {
    if (context.sequence) {
      link(context.sequence->end, fragment.start);
      context.sequence->end = fragment.end;
    } else {
      context.sequence = fragment;
    }
  }

  Fragment finish_alternative(Context& context) {
    if (context.sequence) return *context.sequence;
    const uint32_t empty = add_empty();
    return {empty, empty};
  }

  // left | right: the left alternative is tried first.
  Fragment combine(Fragment left, Fragment right) {
    const uint32_t end = add_empty();
    link(left.end, end);
    link(right.end, end);
    const uint32_t choice = add(Op::kAlternative, 0, false, left.start, right.start);
    return {choice, end};
  }

  Fragment close_disjunction(Context& context) {
    const Fragment right = finish_alternative(context);
    return context.left ? combine(*context.left, right) : right;
  }

  Fragment parse() {
    contexts_.push_back(Context::open(Context::Kind::kWhole, 0));
    scanner_.advance();
    for (;;) {
      switch (scanner_.token()) {
        case Token::kEnd:
          if (contexts_.size() != 1) refuse_invalid_pattern();
          return close_disjunction(contexts_.back());
        case Token::kAlternation: {
          scanner_.advance();
          Context& context = contexts_.back();
          const Fragment alternative = finish_alternative(context);
          context.left = context.left ? combine(*context.left, alternative) : alternative;
          context.sequence.reset();
          break;
        }
        case Token::kGroupBegin: {
          const auto first = static_cast<uint32_t>(nodes_.size());
          const uint32_t group = group_count_++;
          open_groups_.push_back(group);
          const uint32_t opening = add(Op::kGroupBegin, group);
          contexts_.push_back(Context::open(Context::Kind::kCapture, first, opening, group));
          scanner_.advance();
          break;
        }
        case Token::kNonCapturingBegin: {
          const auto first = static_cast<uint32_t>(nodes_.size());
          const uint32_t opening = add_empty();
          contexts_.push_back(Context::open(Context::Kind::kNonCapturing, first, opening));
          scanner_.advance();
          break;
        }
        case Token::kLookaheadBegin:
          contexts_.push_back(Context::open(Context::Kind::kLookahead,
                                            static_cast<uint32_t>(nodes_.size()), kNoNode, 0,
                                            scanner_.negated()));
          scanner_.advance();
          break;
        case Token::kGroupEnd:
          close_group();
          break;
        case Token::kLineBegin:
        case Token::kLineEnd:
        case Token::kWordBoundary: {
          const Token token = scanner_.token();
          const uint32_t node = token == Token::kLineBegin ? add(Op::kLineBegin)
                                : token == Token::kLineEnd
                                    ? add(Op::kLineEnd)
                                    : add(Op::kWordBoundary, 0, scanner_.negated());
          scanner_.advance();
          // An assertion takes no quantifier: one after it fails to parse.
          append(contexts_.back(), {node, node});
          break;
        }
        case Token::kChar:
        case Token::kAnyByte:
        case Token::kClassEscape:
        case Token::kBracketBegin:
        case Token::kNegatedBracketBegin:
        case Token::kBackReference: {
          const auto first = static_cast<uint32_t>(nodes_.size());
          const Fragment single = atom();
          append(contexts_.back(), quantified(single, first));
          break;
        }
        default:  // a quantifier with nothing to repeat, a stray '{'
          refuse_invalid_pattern();
      }
    }
  }

  void close_group() {
    if (contexts_.size() == 1) refuse_invalid_pattern();
    Context closed = contexts_.back();
    const Fragment body = close_disjunction(closed);
    contexts_.pop_back();
    scanner_.advance();
    if (closed.kind == Context::Kind::kLookahead) {
      const uint32_t accept = add(Op::kAccept);
      link(body.end, accept);
      // `arg` holds the body's first node until finish() numbers the lookaheads.
      const uint32_t node = add(Op::kLookahead, closed.first_node, closed.negative, body.start);
      append(contexts_.back(), {node, node});
      return;
    }
    link(closed.opening, body.start);
    Fragment group{closed.opening, body.end};
    if (closed.kind == Context::Kind::kCapture) {
      const uint32_t end = add(Op::kGroupEnd, closed.group);
      link(body.end, end);
      open_groups_.pop_back();
      group.end = end;
    }
    append(contexts_.back(), quantified(group, closed.first_node));
  }

  Fragment atom() {
    uint32_t node = kNoNode;
    switch (scanner_.token()) {
      case Token::kChar:
        node = add(Op::kByte, scanner_.byte());
        break;
      case Token::kAnyByte:
        node = add(Op::kAnyByte);
        break;
      case Token::kClassEscape:
        node = add(Op::kClass, add_class(escape_byte_class(scanner_.byte())));
        break;
      case Token::kBackReference: {
        const uint32_t group = scanner_.number();
        if (group >= group_count_ ||
            std::find(open_groups_.begin(), open_groups_.end(), group) != open_groups_.end()) {
          refuse_invalid_pattern();
        }
        has_back_references_ = true;
        node = add(Op::kBackReference, group);
        break;
      }
      default: {
        const bool negated = scanner_.token() == Token::kNegatedBracketBegin;
        scanner_.advance();
        return bracket_node(negated);
      }
    }
    scanner_.advance();
    return {node, node};
  }

  uint32_t add_class(const ByteSet& set) {
    classes_.push_back(set);
    return static_cast<uint32_t>(classes_.size() - 1);
  }

  // The items of a class after its '[' or '[^', up to and past its ']'.
  Fragment bracket_node(bool negated) {
    ByteSet set;
    enum class Last { kNothing, kChar, kClass } last = Last::kNothing;
    unsigned char last_char = 0;
    const auto push_char = [&](unsigned char byte) {
      if (last == Last::kChar) set.insert(last_char);
      last = Last::kChar;
      last_char = byte;
    };
    const auto push_class = [&](const ByteSet& members) {
      if (last == Last::kChar) set.insert(last_char);
      last = Last::kClass;
      set.insert_all(members);
    };
    // libstdc++ compares the ends of a range as (signed) chars.
    const auto add_range = [&](unsigned char low, unsigned char high) {
      const auto signed_low = static_cast<signed char>(low);
      const auto signed_high = static_cast<signed char>(high);
      if (signed_low > signed_high) refuse_invalid_pattern();
      for (int byte = signed_low; byte <= signed_high; ++byte) {
        set.insert(static_cast<unsigned char>(static_cast<signed char>(byte)));
      }
      last = Last::kNothing;
    };

    if (scanner_.token() == Token::kChar) {
      last = Last::kChar;
      last_char = scanner_.byte();
      scanner_.advance();
    } else if (scanner_.token() == Token::kBracketDash) {
      last = Last::kChar;
      last_char = '-';
      scanner_.advance();
    }
    for (bool open = true; open;) {
      switch (scanner_.token()) {
        case Token::kBracketEnd:
          scanner_.advance();
          open = false;
          break;
        case Token::kCollatingElement:
        case Token::kEquivalenceClass:
          refuse_pattern(RegexRefusal::kUnsupported);
        case Token::kClassName: {
          std::string name(scanner_.name());
          for (char& c : name) c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
          const std::optional<ByteSet> members = named_byte_class(name);
          if (!members) refuse_invalid_pattern();
          push_class(*members);
          scanner_.advance();
          break;
        }
        case Token::kClassEscape:
          push_class(escape_byte_class(scanner_.byte()));
          scanner_.advance();
          break;
        case Token::kChar:
          push_char(scanner_.byte());
          scanner_.advance();
          break;
        case Token::kBracketDash:
          scanner_.advance();
          if (scanner_.token() == Token::kBracketEnd) {
            push_char('-');
            scanner_.advance();
            open = false;
          } else if (last == Last::kClass) {
            refuse_invalid_pattern();
          } else if (last == Last::kChar) {
            if (scanner_.token() == Token::kChar) {
              add_range(last_char, scanner_.byte());
            } else if (scanner_.token() == Token::kBracketDash) {
              add_range(last_char, '-');
            } else {
              refuse_invalid_pattern();
            }
            scanner_.advance();
          } else {
            push_char('-');
          }
          break;
        default:
          refuse_invalid_pattern();
      }
    }
    if (last == Last::kChar) set.insert(last_char);
    const uint32_t node = add(Op::kClass, add_class(negated ? set.complement() : set));
    return {node, node};
  }

  bool take_lazy() {
    if (scanner_.token() != Token::kQuestion) return false;
    scanner_.advance();
    return true;
  }

  // The atom with every quantifier that follows it; its nodes are those from
  // `first` on.
  Fragment quantified(Fragment atom, uint32_t first) {
    for (;;) {
      switch (scanner_.token()) {
        case Token::kStar: {
          scanner_.advance();
          const uint32_t loop = add(Op::kRepeat, 0, take_lazy(), atom.start);
          link(atom.end, loop);
          atom = {loop, loop};
          break;
        }
        case Token::kPlus: {
          scanner_.advance();
          const uint32_t loop = add(Op::kRepeat, 0, take_lazy(), atom.start);
          link(atom.end, loop);
          atom.end = loop;
          break;
        }
        case Token::kQuestion: {
          scanner_.advance();
          const bool lazy = take_lazy();
          const uint32_t end = add_empty();
          const uint32_t choice = add(Op::kRepeat, 0, lazy, atom.start, end);
          link(atom.end, end);
          atom = {choice, end};
          break;
        }
        case Token::kIntervalBegin:
          atom = counted(atom, first);
          break;
        default:
          return atom;
      }
    }
  }

  // "{n}", "{n,}" or "{n,m}" (the current token is its '{'): n copies of the
  // atom, then either a loop over one more copy or m - n optional copies,
  // each inside the one before.
  Fragment counted(Fragment atom, uint32_t first) {
    scanner_.advance();
    if (scanner_.token() != Token::kCount) refuse_invalid_pattern();
    const uint32_t low = scanner_.number();
    uint32_t high = low;
    bool unbounded = false;
    scanner_.advance();
    if (scanner_.token() == Token::kComma) {
      scanner_.advance();
      if (scanner_.token() == Token::kCount) {
        high = scanner_.number();
        scanner_.advance();
      } else {
        unbounded = true;
      }
    }
    if (scanner_.token() != Token::kIntervalEnd) refuse_invalid_pattern();
    scanner_.advance();
    const bool lazy = take_lazy();
    if (!unbounded && high < low) refuse_invalid_pattern();

    // The atom's nodes become a template, numbered from 0, copied as often
    // as needed. Its links all stay inside it but for its end's `next`.
    std::vector<Node> pattern(nodes_.begin() + first, nodes_.end());
    for (Node& node : pattern) {
      if (node.next != kNoNode) node.next -= first;
      if (has_alt(node.op) && node.alt != kNoNode) node.alt -= first;
      if (node.op == Op::kLookahead) node.arg -= first;
      assert(node.next == kNoNode || node.next < pattern.size());
    }
    const Fragment in_pattern{atom.start - first, atom.end - first};
    nodes_.resize(first);
    const std::size_t copies = unbounded ? std::size_t{low} + 1 : std::size_t{high};
    if (nodes_.size() + copies * (pattern.size() + 1) + 2 > kMaxRegexProgramNodes) {
      refuse_pattern(RegexRefusal::kTooLarge);
    }
    const uint32_t opening = add_empty();
    Fragment result{opening, opening};
    for (uint32_t i = 0; i < low; ++i) {
      const Fragment copy = copy_of(pattern, in_pattern);
      link(result.end, copy.start);
      result.end = copy.end;
    }
    if (unbounded) {
      const Fragment copy = copy_of(pattern, in_pattern);
      const uint32_t loop = add(Op::kRepeat, 0, lazy, copy.start);
      link(copy.end, loop);
      link(result.end, loop);
      result.end = loop;
    } else {
      const uint32_t end = add_empty();
      for (uint32_t i = low; i < high; ++i) {
        const Fragment copy = copy_of(pattern, in_pattern);
        const uint32_t choice = add(Op::kRepeat, 0, lazy, copy.start, end);
        link(result.end, choice);
        result.end = copy.end;
      }
      link(result.end, end);
      result.end = end;
    }
    return result;
  }

  Fragment copy_of(const std::vector<Node>& pattern, Fragment in_pattern) {
    const auto base = static_cast<uint32_t>(nodes_.size());
    for (Node node : pattern) {
      if (node.next != kNoNode) node.next += base;
      if (has_alt(node.op) && node.alt != kNoNode) node.alt += base;
      if (node.op == Op::kLookahead) node.arg += base;
      nodes_.push_back(node);
    }
    return {in_pattern.start + base, in_pattern.end + base};
  }

  // Ends the automaton with kAccept, removes the empty nodes and works out
  // what the matcher may rely on.
  void finish(Fragment whole, RegexProgram& program) {
    const uint32_t accept = add(Op::kAccept);
    link(whole.end, accept);
    remove_empty_nodes(whole.start, program);
    program.classes_ = std::move(classes_);
    program.group_count_ = group_count_;
    program.has_back_references_ = has_back_references_;
    number_lookaheads(program);
    mark_byte_loops(program);
    find_start_constraints(program);
  }

  void remove_empty_nodes(uint32_t start, RegexProgram& program) {
    const auto skip_empty = [&](uint32_t id) {
      for (std::size_t hops = 0; id != kNoNode && nodes_[id].op == Op::kEmpty; ++hops) {
        assert(hops < nodes_.size());  // every loop passes a kRepeat
        id = nodes_[id].next;
      }
      return id;
    };
    // new_id[i]: the number of kept nodes before i, which is node i's new
    // number when it is kept and its first kept successor's otherwise.
    std::vector<uint32_t> new_id(nodes_.size() + 1);
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      new_id[i + 1] = new_id[i] + (nodes_[i].op == Op::kEmpty ? 0 : 1);
    }
    const auto renumber = [&](uint32_t id) {
      return id == kNoNode ? kNoNode : new_id[skip_empty(id)];
    };
    program.nodes_.reserve(new_id.back());
    for (const Node& node : nodes_) {
      if (node.op == Op::kEmpty) continue;
      Node kept = node;
      kept.next = renumber(node.next);
      if (has_alt(node.op)) kept.alt = renumber(node.alt);
      if (node.op == Op::kLookahead) kept.arg = new_id[node.arg];
      program.nodes_.push_back(kept);
    }
    program.start_ = renumber(start);
  }

  static void number_lookaheads(RegexProgram& program) {
    for (std::size_t id = 0; id < program.nodes_.size(); ++id) {
      Node& node = program.nodes_[id];
      if (node.op != Op::kLookahead) continue;
      // The body's kAccept was made just before its kLookahead.
      RegexProgram::Lookahead lookahead{node.alt,  node.arg, static_cast<uint32_t>(id - 1),
                                        node.flag, false,    false};
      for (uint32_t inner = lookahead.first_node; inner <= lookahead.last_node; ++inner) {
        const Op op = program.nodes_[inner].op;
        if (op == Op::kLineBegin || op == Op::kWordBoundary) lookahead.depends_on_start = true;
        if (op == Op::kLookahead) lookahead.has_inner_lookahead = true;
      }
      program.has_start_dependent_lookahead_ |= lookahead.depends_on_start;
      node.arg = static_cast<uint32_t>(program.lookaheads_.size());
      program.lookaheads_.push_back(lookahead);
    }
  }

  // A loop whose round is a single byte ("a*", ".+", "[^x]*?") is run by the
  // matcher as one scan over the bytes it takes; `arg` names their class.
  static void mark_byte_loops(RegexProgram& program) {
    for (std::size_t id = 0; id < program.nodes_.size(); ++id) {
      Node& loop = program.nodes_[id];
      if (loop.op != Op::kRepeat) continue;
      const Node& round = program.nodes_[loop.alt];
      if (round.next != id) continue;
      if (round.op == Op::kClass) {
        loop.arg = round.arg;
      } else if (round.op == Op::kByte) {
        ByteSet byte;
        byte.insert(static_cast<unsigned char>(round.arg));
        loop.arg = static_cast<uint32_t>(program.classes_.size());
        program.classes_.push_back(byte);
      } else if (round.op == Op::kAnyByte) {
        ByteSet any = ByteSet().complement();
        any.erase('\n');
        any.erase('\r');
        loop.arg = static_cast<uint32_t>(program.classes_.size());
        program.classes_.push_back(any);
      } else {
        continue;
      }
      loop.op = Op::kByteLoop;
    }
  }

  // Follows every path from the start that reads no byte. It is anchored
  // when each such path meets `^`; the bytes that can start a match are
  // those of the first nodes that read one, unless some path may match
  // without reading (it reaches the end, or a back-reference that may be
  // empty).
  static void find_start_constraints(RegexProgram& program) {
    const std::vector<Node>& nodes = program.nodes_;
    bool anchored = true;
    bool may_start_anywhere = false;
    ByteSet first_bytes;
    std::vector<bool> seen(nodes.size(), false);
    std::vector<std::pair<uint32_t, bool>> pending = {{program.start_, false}};
    std::vector<bool> seen_after_anchor(nodes.size(), false);
    while (!pending.empty()) {
      const auto [id, after_anchor] = pending.back();
      pending.pop_back();
      std::vector<bool>& visited = after_anchor ? seen_after_anchor : seen;
      if (visited[id]) continue;
      visited[id] = true;
      const Node& node = nodes[id];
      switch (node.op) {
        case Op::kByte:
          first_bytes.insert(static_cast<unsigned char>(node.arg));
          if (!after_anchor) anchored = false;
          break;
        case Op::kClass:
          first_bytes.insert_all(program.classes_[node.arg]);
          if (!after_anchor) anchored = false;
          break;
        case Op::kAnyByte:
          first_bytes.insert_all(ByteSet().complement());
          if (!after_anchor) anchored = false;
          break;
        case Op::kAccept:
        case Op::kBackReference:
          may_start_anywhere = true;
          if (!after_anchor) anchored = false;
          break;
        case Op::kAlternative:
        case Op::kRepeat:
        case Op::kByteLoop:
          pending.push_back({node.alt, after_anchor});
          pending.push_back({node.next, after_anchor});
          break;
        case Op::kLineBegin:
          pending.push_back({node.next, true});
          break;
        default:  // group marks, `$`, word boundaries, lookaheads: zero width
          pending.push_back({node.next, after_anchor});
          break;
      }
    }
    program.anchored_at_start_ = anchored;
    program.has_first_bytes_ = !may_start_anywhere;
    program.first_bytes_ = first_bytes;
  }

  RegexScanner scanner_;
  std::vector<Context> contexts_;
  std::vector<Node> nodes_;
  std::vector<ByteSet> classes_;
  uint32_t group_count_ = 1;  // group 0 is the whole match
  std::vector<uint32_t> open_groups_;
  bool has_back_references_ = false;
};

RegexProgram compile_regex(std::string_view pattern) { return RegexCompiler(pattern).compile(); }

}  // namespace orzu
