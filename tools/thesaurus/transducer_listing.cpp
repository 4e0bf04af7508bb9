#include "tools/thesaurus/transducer_listing.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace orzu::thesaurus {
namespace {

struct Arc {
  uint32_t to = 0;
  std::string_view input;
  std::string_view output;
};

struct Section {
  std::vector<std::vector<Arc>> arcs;  // by state
  std::vector<bool> final;

  void grow(uint32_t state) {
    if (state >= arcs.size()) {
      arcs.resize(state + 1);
      final.resize(state + 1, false);
    }
  }
};

std::vector<std::string_view> tab_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  while (!fields.empty() && fields.back().empty()) fields.pop_back();
  return fields;
}

// Far above the 82 477 arcs of the largest listing, and low enough that a
// damaged line cannot make a section's tables take gigabytes.
constexpr uint32_t kMaxState = 1u << 24;

bool read_state(std::string_view text, uint32_t& state) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), state);
  return error == std::errc() && end == text.data() + text.size() && state < kMaxState;
}

std::string_view symbol(std::string_view written) { return written == "ε" ? "" : written; }

// Adds one line to the section; false when it is malformed.
bool add_line(std::string_view line, Section& section) {
  const std::vector<std::string_view> fields = tab_fields(line);
  uint32_t from = 0;
  if (fields.empty() || !read_state(fields[0], from)) return false;
  if (fields.size() <= 2) {  // a final state, perhaps with its weight
    section.grow(from);
    section.final[from] = true;
    return true;
  }
  uint32_t to = 0;
  if (fields.size() < 4 || !read_state(fields[1], to)) return false;
  section.grow(std::max(from, to));
  section.arcs[from].push_back(Arc{to, symbol(fields[2]), symbol(fields[3])});
  return true;
}

// The states in an order where every arc goes forward; empty when the
// section has a cycle.
std::vector<uint32_t> topological_order(const Section& section) {
  std::vector<uint32_t> incoming(section.arcs.size(), 0);
  for (const auto& arcs : section.arcs) {
    for (const Arc& arc : arcs) ++incoming[arc.to];
  }
  std::vector<uint32_t> order;
  std::vector<uint32_t> ready;
  for (uint32_t state = 0; state < incoming.size(); ++state) {
    if (incoming[state] == 0) ready.push_back(state);
  }
  while (!ready.empty()) {
    const uint32_t state = ready.back();
    ready.pop_back();
    order.push_back(state);
    for (const Arc& arc : section.arcs[state]) {
      if (--incoming[arc.to] == 0) ready.push_back(arc.to);
    }
  }
  if (order.size() != section.arcs.size()) order.clear();
  return order;
}

void walk_section(const Section& section, const ArcFilter& follow, const PathVisitor& visit,
                  TransducerCounts& counts) {
  if (section.arcs.empty()) return;
  ++counts.sections;
  const std::vector<uint32_t> order = topological_order(section);
  if (order.empty()) {
    ++counts.cyclic_sections;
    return;
  }
  // The number of paths from each state to a final state, for the count of
  // refused paths.
  std::vector<uint64_t> paths_from(section.arcs.size(), 0);
  for (auto state = order.rbegin(); state != order.rend(); ++state) {
    uint64_t paths = section.final[*state] ? 1 : 0;
    for (const Arc& arc : section.arcs[*state]) paths += paths_from[arc.to];
    paths_from[*state] = paths;
  }
  // Depth first, one frame per state on the current path, so that the
  // texts grow and shrink with the path and paths come out in arc order.
  struct Frame {
    uint32_t state;
    std::size_t next_arc;
    std::size_t input_size;
    std::size_t output_size;
  };
  std::string input;
  std::string output;
  std::vector<Frame> path = {{0, 0, 0, 0}};
  if (section.final[0]) {
    ++counts.paths;
    visit(input, output);
  }
  while (!path.empty()) {
    Frame& frame = path.back();
    const auto& arcs = section.arcs[frame.state];
    if (frame.next_arc == arcs.size()) {
      path.pop_back();
      continue;
    }
    const Arc& arc = arcs[frame.next_arc++];
    if (!follow(arc.input, arc.output)) {
      counts.refused_paths += paths_from[arc.to];
      continue;
    }
    input.resize(frame.input_size);
    output.resize(frame.output_size);
    input += arc.input;
    output += arc.output;
    if (section.final[arc.to]) {
      ++counts.paths;
      visit(input, output);
    }
    path.push_back({arc.to, 0, input.size(), output.size()});
  }
}

}  // namespace

TransducerCounts for_each_path(std::string_view listing, const ArcFilter& follow,
                               const PathVisitor& visit) {
  TransducerCounts counts;
  Section section;
  while (!listing.empty()) {
    const std::size_t end = listing.find('\n');
    std::string_view line = listing.substr(0, end);
    listing.remove_prefix(end == std::string_view::npos ? listing.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line == "--") {
      walk_section(section, follow, visit, counts);
      section = Section{};
    } else if (!line.empty() && !add_line(line, section)) {
      ++counts.malformed_lines;
    }
  }
  walk_section(section, follow, visit, counts);
  return counts;
}

}  // namespace orzu::thesaurus
