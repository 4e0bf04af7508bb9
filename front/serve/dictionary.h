// Dictionary: the one dictionary object every connection of `orzu serve`
// shares, and the look-ups the network faces ask of it.
//
// It owns the component object's DatabaseState (its connection pool, which
// lets requests on any number of threads run at once) together with the
// server's default search options (the command's --diacritics, --alphabet,
// --source …). reopen() makes a fresh state on the same path and swaps it
// in: requests already running keep the state they took (a shared_ptr) and
// finish on the old file, which closes when the last of them ends. A
// dictionary that cannot be opened is not fatal: look-ups find nothing and
// databases() is empty, until a reopen succeeds.
//
// The look-ups, each in the options' output form:
//   search        the component's `search` on the default options (the
//                 answer `orzu search` gives for the same text);
//   databases     one per dictionary source, named by its short name in
//                 ASCII (unique; see DatabaseInfo), in source order; only the
//                 --source one when the options name a source;
//   define        the exact headword search, one item per (definition,
//                 source), with its headword;
//   match         headwords by a strategy (kStrategies), with their source.
// define and match take an AnswerBudget: once its bytes or its time are
// spent, the items found so far are the answer and `cut` is set.
//
// Threads: every member from any number of threads at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/database_state.h"
#include "engine/search_options.h"
#include "requests/answer.h"
#include "requests/argument.h"

namespace orzu::serve {

struct DatabaseInfo {
  int32_t source_id = 0;
  std::string name;         // ASCII letters, digits, '-' and '_': a DICT atom
  std::string description;  // the source's full name
};

struct Strategy {
  std::string_view name;
  std::string_view description;
};

// The MATCH strategies, in the order SHOW STRAT lists them.
inline constexpr Strategy kStrategies[] = {
    {"exact", "Headwords the exact search finds (any inflected form)"},
    {"prefix", "Headwords starting with the word"},
    {"lev", "Headwords one edit away (approximate look-up)"},
    {"re", "Headwords matching a regular expression (ECMAScript)"},
    {"word", "Headwords whose definitions hold all the words, most definitions first"},
    {".", "The server's default: lev"},
};

// Which databases a look-up reads: one, all ("*"), or the first with a
// match ("!").
struct DatabaseSelection {
  enum class Kind { one, all, first_match } kind = Kind::all;
  int32_t source_id = 0;  // kind one
};

class AnswerBudget {
 public:
  AnswerBudget(std::size_t max_bytes, std::chrono::milliseconds max_time)
      : max_bytes_(max_bytes), deadline_(std::chrono::steady_clock::now() + max_time) {}
  // Takes bytes for one more item; false (and nothing taken) when they do not
  // fit or the time is up.
  bool take(std::size_t bytes);
  bool time_left() const { return std::chrono::steady_clock::now() < deadline_; }

 private:
  std::size_t max_bytes_;
  std::size_t used_ = 0;
  std::chrono::steady_clock::time_point deadline_;
};

struct DefinitionItem {
  std::string headword;  // as the dictionary writes it, in the output form
  int32_t source_id = 0;
  std::string text;      // the definition, formatted as `search` gives it
};

struct MatchItem {
  int32_t source_id = 0;
  std::string headword;
};

template <typename Item>
struct LookupResult {
  std::vector<Item> items;
  bool cut = false;  // the budget ran out: there may be more
};

class Dictionary {
 public:
  // path gives the dictionary file, asked at each open (a fixed path, or
  // default_dictionary_path for the component's own rules).
  Dictionary(DatabasePathProvider path, SearchOptions defaults);
  // A fixed path.
  Dictionary(const std::string& path, SearchOptions defaults);

  // The file this object opens (or tried to open) now.
  std::string path() const;
  // True when the dictionary opened; otherwise open_error() says why.
  bool available();
  std::string open_error();
  // Opens the dictionary and reads what the look-ups keep in memory, so
  // that the first request does not pay for it; returns available().
  bool prepare();
  // A fresh state on the same path (the file may have been replaced),
  // prepared before it replaces the old one; returns available() of the
  // new state.
  bool reopen();

  // Counts for the startup line and SHOW SERVER, counted once per file.
  struct Counts {
    int64_t headwords = 0;
    int64_t definitions = 0;
  };
  Counts counts();

  orzu::Answer search(std::string_view text);
  // A request of requests/requests.h (search_request,
  // unfiltered_search_request, dictionary_list_request) on the current file
  // with the caller's own arguments, for a face whose requests carry their
  // options (HTTP). Throws as the request does on an internal failure.
  orzu::Answer call(orzu::Answer (*request)(DatabaseState&, Arguments), Arguments arguments);
  std::vector<DatabaseInfo> databases();
  // The same list without a copy, valid as long as it is held (a reopen
  // does not change it).
  using DatabaseList = std::shared_ptr<const std::vector<DatabaseInfo>>;
  DatabaseList database_list();
  LookupResult<DefinitionItem> define(DatabaseSelection selection, std::string_view word,
                                      AnswerBudget& budget);
  // REQUIRES: strategy is a name of kStrategies.
  LookupResult<MatchItem> match(DatabaseSelection selection, std::string_view strategy,
                                std::string_view word, AnswerBudget& budget);

  const SearchOptions& defaults() const { return defaults_; }

 private:
  struct Generation;
  std::shared_ptr<Generation> current();
  std::shared_ptr<Generation> make_generation() const;

  DatabasePathProvider path_;
  SearchOptions defaults_;
  mutable std::mutex mutex_;
  std::shared_ptr<Generation> generation_;
};

}  // namespace orzu::serve
