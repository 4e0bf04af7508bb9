// Damaged copies of the demo dictionary: truncated at many offsets, with
// bytes flipped in the header and in the pages, with zeroed pages, and empty.
// On each, the exact, approximate, full-text, pattern and list requests end
// with an ordinary answer, the open-error text or an internal error (an
// exception, which the shells report as the internal-error status), and the
// file and its folder are left exactly as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "requests/requests.h"
#include "testing/fixture_database.h"
#include "text/utf16.h"

namespace orzu {
namespace {

namespace fs = std::filesystem;

struct DamagedCopy {
  std::string name;
  std::string bytes;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::size_t page_size_of(const std::string& database) {
  const auto high = static_cast<unsigned char>(database[16]);
  const auto low = static_cast<unsigned char>(database[17]);
  const std::size_t size = (static_cast<std::size_t>(high) << 8) | low;
  return size == 1 ? 65536 : size;
}

std::vector<DamagedCopy> damaged_copies(const std::string& original) {
  const std::size_t page = page_size_of(original);
  const std::size_t pages = original.size() / page;
  std::vector<DamagedCopy> copies;
  copies.push_back({"empty", ""});

  std::vector<std::size_t> cuts = {1, 15, 16, 50, 99, 100, 101, 511, 512, original.size() - 1};
  for (std::size_t k = 1; k < pages; ++k) {
    cuts.push_back(k * page);
    if (k % 3 == 0) cuts.push_back(k * page + page / 2);
    if (k % 5 == 0) cuts.push_back(k * page - 1);
  }
  for (const std::size_t cut : cuts) {
    copies.push_back({"cut at " + std::to_string(cut), original.substr(0, cut)});
  }

  // Every byte of the header after the magic text, each inverted.
  for (std::size_t offset = 16; offset < 100; ++offset) {
    std::string bytes = original;
    bytes[offset] = static_cast<char>(~bytes[offset]);
    copies.push_back({"header byte " + std::to_string(offset) + " inverted", std::move(bytes)});
  }

  std::mt19937 random(20261224);
  for (int i = 0; i < 60; ++i) {
    std::string bytes = original;
    const std::size_t offset = 100 + random() % (original.size() - 100);
    bytes[offset] = static_cast<char>(bytes[offset] ^ (1 + random() % 255));
    copies.push_back({"page byte " + std::to_string(offset) + " flipped", std::move(bytes)});
  }
  for (int i = 0; i < 10; ++i) {
    // A run of flips in one page: a cell pointer and its neighbours.
    std::string bytes = original;
    const std::size_t start = page * (1 + random() % (pages - 1)) + random() % (page - 16);
    for (std::size_t k = 0; k < 16; ++k) bytes[start + k] = static_cast<char>(random());
    copies.push_back({"16 bytes scrambled at " + std::to_string(start), std::move(bytes)});
  }

  for (std::size_t k = 0; k < pages; ++k) {
    std::string bytes = original;
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(k * page),
              bytes.begin() + static_cast<std::ptrdiff_t>((k + 1) * page), '\0');
    copies.push_back({"page " + std::to_string(k + 1) + " zeroed", std::move(bytes)});
  }
  return copies;
}

struct Request {
  const char* name;
  bool unfiltered;
  std::vector<Argument> arguments;
  bool dictionary_list = false;
};

std::vector<Request> requests() {
  std::vector<Argument> approximate = {Argument::text("luptx")};
  approximate.resize(6);
  approximate[5] = Argument::boolean(true);  // similar_fallback
  std::vector<Argument> fulltext = {Argument::text("apă rece")};
  fulltext.resize(7);
  fulltext[6] = Argument::boolean(true);  // search_definitions
  std::vector<Argument> expanded = {Argument::text("casă")};
  expanded.resize(18);
  expanded[17] = Argument::text("expanded");
  return {
      {"exact", false, {Argument::text("casă")}},
      {"exact, abbreviations expanded", false, expanded},
      {"approximate", false, approximate},
      {"full text", false, fulltext},
      {"wildcard", true, {Argument::text("ca*")}},
      {"regular expression", true, {Argument::text("/^lu.t/")}},
      {"definition number", true, {Argument::text("def:1")}},
      {"dictionary list", false, {}, true},
  };
}

// What one request ended with: "" when it was an ordinary answer, the open
// error or an internal error (counted in the tally); otherwise what
// was wrong.
struct Tally {
  int found = 0;
  int internal_errors = 0;
};

std::string judge(DatabaseState& state, const Request& request, const std::u16string& path,
                  Tally& tally) {
  Answer answer;
  try {
    if (request.dictionary_list) {
      answer = dictionary_list_request(state, request.arguments);
    } else if (request.unfiltered) {
      answer = unfiltered_search_request(state, request.arguments);
    } else {
      answer = search_request(state, request.arguments);
    }
  } catch (const std::exception&) {
    ++tally.internal_errors;  // the internal-error status
    return "";
  } catch (...) {
    return "an exception that is no std::exception";
  }
  switch (answer.outcome) {
    case Outcome::found:
      ++tally.found;
      if (request.dictionary_list) {
        return answer.text.empty() || answer.text.back() == '\n'
                   ? ""
                   : "a list not ending in a line feed";
      }
      return answer.text.ends_with("\n\n") ? "" : "results not ending in a blank line";
    case Outcome::nothing_found:
      return answer.text == kWordNotFoundMessage || answer.text == kTextNotFoundMessage
                 ? ""
                 : "a not-found answer with another text: " + answer.text;
    case Outcome::database_unavailable:
      return answer.text == kOpenErrorPrefix + utf16_to_utf8(path)
                 ? ""
                 : "an open error with another text: " + answer.text;
    case Outcome::no_text:
      return "a no-text answer to a request with a text";
  }
  return "an unknown outcome";
}

TEST(DamagedDictionary, EveryRequestOnEveryDamagedCopyEndsOrdinarilyAndWritesNothing) {
  const std::string original = read_file(fs::u8path(ORZU_DEMO_DICTIONARY));
  ASSERT_GT(original.size(), 4096u * 4) << ORZU_DEMO_DICTIONARY;
  const std::vector<DamagedCopy> copies = damaged_copies(original);
  ASSERT_GE(copies.size(), 100u);
  const std::vector<Request> all_requests = requests();

  const fs::path folder = test::unique_temporary_path("damaged");
  fs::create_directories(folder);
  const fs::path file = folder / "orzu";
  const std::u16string path = file.u16string();
  Tally tally;
  for (const DamagedCopy& copy : copies) {
    SCOPED_TRACE(copy.name);
    write_file(file, copy.bytes);
    {
      // One object per copy, as a host would make it: all requests share it.
      DatabaseState state([&path] { return path; });
      for (const Request& request : all_requests) {
        const std::string wrong = judge(state, request, path, tally);
        EXPECT_EQ(wrong, "") << request.name;
      }
    }
    EXPECT_TRUE(read_file(file) == copy.bytes) << "the file changed";
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      entries.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(entries, std::vector<std::string>{"orzu"});
    if (entries.size() != 1) {
      for (const std::string& entry : entries) {
        if (entry != "orzu") fs::remove(folder / entry);
      }
    }
  }
  // The damage reaches the requests: most copies open, and some requests
  // fail inside.
  // The damage reaches the requests both ways: some still find, some fail
  // inside.
  RecordProperty("damaged_copies", static_cast<int>(copies.size()));
  RecordProperty("found_answers", tally.found);
  RecordProperty("internal_errors", tally.internal_errors);
  EXPECT_GT(tally.found, 0);
  EXPECT_GT(tally.internal_errors, 0);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace orzu
