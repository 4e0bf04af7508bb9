// Requests from many threads at once on the demo dictionary, as a host with
// the threading model "Both" may make them: many threads on one fresh object
// (so they also race for its first open), and one object per thread. Every
// answer must equal the one the same request gets alone. The test command
// runs these under ThreadSanitizer as well (preset linux-tsan).
#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "requests/requests.h"

namespace orzu {
namespace {

struct Request {
  std::string name;
  bool unfiltered = false;
  bool dictionary_list = false;
  std::vector<Argument> arguments;
};

Argument option_at(std::vector<Argument>& arguments, std::size_t position) {
  if (arguments.size() <= position) arguments.resize(position + 1);
  return arguments[position];
}

std::vector<Request> requests() {
  std::vector<Request> list;
  const auto add = [&list](std::string name, std::string text, bool unfiltered,
                           std::vector<std::pair<std::size_t, Argument>> options = {}) {
    Request request{std::move(name), unfiltered, false, {Argument::text(std::move(text))}};
    for (auto& [position, value] : options) {
      option_at(request.arguments, position);
      request.arguments[position] = std::move(value);
    }
    list.push_back(std::move(request));
  };
  add("exact", "casă", false);
  add("exact, comma form, short names", "Casă", false,
      {{15, Argument::text("comma")}, {16, Argument::text("shortname")}});
  add("exact, by dictionary, shortened", "lupta", false,
      {{2, Argument::text("dictionary")},
       {9, Argument::boolean(true)},
       {14, Argument::integer(20)}});
  add("approximate", "luptx", false, {{5, Argument::boolean(true)}});
  add("full text", "apă rece", false, {{6, Argument::boolean(true)}});
  add("full text, one word may lack", "apă rece mare", false,
      {{6, Argument::boolean(true)}, {7, Argument::integer(1)}});
  add("wildcard", "ca*", true);
  add("regular expression", "/^lu.t/", true);
  add("definition number", "def:1", true);
  add("not found", "xyzzy", false);
  add("abbreviations expanded, alphabet en", "casă", false,
      {{8, Argument::text("en")}, {17, Argument::text("expanded")}});
  list.push_back({"dictionary list", false, true, {}});
  list.push_back(
      {"dictionary list, comma", false, true, {Argument::text("all"), Argument::text("comma")}});
  return list;
}

// The answer, or the internal error's text marked as such.
std::string answer_to(DatabaseState& state, const Request& request) {
  try {
    const Answer answer = request.dictionary_list
                              ? dictionary_list_request(state, request.arguments)
                          : request.unfiltered ? unfiltered_search_request(state, request.arguments)
                                               : search_request(state, request.arguments);
    return std::to_string(static_cast<int>(answer.outcome)) + ":" + answer.text;
  } catch (const std::exception& error) {
    return std::string("internal error: ") + error.what();
  }
}

std::u16string demo_path() { return std::filesystem::u8path(ORZU_DEMO_DICTIONARY).u16string(); }

class ThreadedRequests : public ::testing::Test {
 protected:
  ThreadedRequests() : requests_(requests()) {
    DatabaseState alone([] { return demo_path(); });
    for (const Request& request : requests_) expected_.push_back(answer_to(alone, request));
  }

  // Runs every request `rounds` times on each of `threads` threads, each
  // thread starting at another request, all released at once; `state_for`
  // gives the object a thread uses. Returns the wrong answers per thread.
  template <typename StateFor>
  std::vector<int> run(int threads, int rounds, StateFor state_for) {
    std::vector<int> wrong(threads, 0);
    std::latch start(threads);
    {
      std::vector<std::jthread> running;
      for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
          DatabaseState& state = state_for(t);
          start.arrive_and_wait();
          for (int i = 0; i < rounds * static_cast<int>(requests_.size()); ++i) {
            const std::size_t k = (t + i) % requests_.size();
            if (answer_to(state, requests_[k]) != expected_[k]) ++wrong[t];
          }
        });
      }
    }
    return wrong;
  }

  std::vector<Request> requests_;
  std::vector<std::string> expected_;
};

// The answers the threads must give: every request finds something, but
// the one made not to.
TEST_F(ThreadedRequests, AloneEveryRequestFinds) {
  for (std::size_t k = 0; k < requests_.size(); ++k) {
    SCOPED_TRACE(requests_[k].name);
    const Outcome expected =
        requests_[k].name == "not found" ? Outcome::nothing_found : Outcome::found;
    EXPECT_EQ(expected_[k].rfind(std::to_string(static_cast<int>(expected)) + ":", 0), 0u)
        << expected_[k];
  }
}

TEST_F(ThreadedRequests, ManyThreadsOnOneFreshObject) {
  constexpr int kThreads = 16;
  for (int attempt = 0; attempt < 3; ++attempt) {
    DatabaseState shared([] { return demo_path(); });  // untried: the threads race to open it
    const std::vector<int> wrong =
        run(kThreads, 2, [&shared](int) -> DatabaseState& { return shared; });
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
  }
}

TEST_F(ThreadedRequests, OneObjectPerThread) {
  constexpr int kThreads = 8;
  std::vector<std::unique_ptr<DatabaseState>> states;
  for (int t = 0; t < kThreads; ++t) {
    states.push_back(std::make_unique<DatabaseState>([] { return demo_path(); }));
  }
  const std::vector<int> wrong =
      run(kThreads, 3, [&states](int t) -> DatabaseState& { return *states[t]; });
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

}  // namespace
}  // namespace orzu
