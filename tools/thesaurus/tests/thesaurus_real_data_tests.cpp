// The real thesaurus dictionary, built from the installed packages by the
// test fixture (target thesaurus_dictionary): its counts against a count of
// our own from its text form, and a few look-ups through the `orzu` command.
//
// The count here reads the text form without the builder's code: its own
// reading of the sections, its own splitting of bodies into words and its
// own lower case, so that a fault in the builder's word positions shows as a
// difference. It relies on what the converter writes (forms in lower case
// with comma-below letters, bodies on one line, abbreviations '#...#').
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The fields of a line, cut at the first `count - 1` bars.
std::vector<std::string> fields_of(const std::string& line, std::size_t count) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (fields.size() + 1 < count) {
    const std::size_t bar = line.find('|', start);
    if (bar == std::string::npos) break;
    fields.push_back(trimmed(line.substr(start, bar - start)));
    start = bar + 1;
  }
  fields.push_back(trimmed(line.substr(start)));
  return fields;
}

// Decodes one code point of well-formed UTF-8 (the text form is checked).
char32_t next_code_point(const std::string& text, std::size_t& k) {
  const auto byte = [&](std::size_t n) { return static_cast<unsigned char>(text[k + n]); };
  char32_t cp;
  std::size_t length;
  if (byte(0) < 0x80) {
    cp = byte(0);
    length = 1;
  } else if (byte(0) < 0xE0) {
    cp = ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    length = 2;
  } else if (byte(0) < 0xF0) {
    cp = ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    length = 3;
  } else {
    cp = ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
         (byte(3) & 0x3F);
    length = 4;
  }
  k += length;
  return cp;
}

void append_utf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Letters and digits as a reader of Romanian text sees them: ASCII, and the
// Latin letters with diacritics (Latin-1 to Latin Extended-B).
bool is_letter(char32_t cp) {
  if ((cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z') || (cp >= U'0' && cp <= U'9')) {
    return true;
  }
  return cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7;
}

char32_t lower(char32_t cp) {
  if (cp >= U'A' && cp <= U'Z') return cp + 0x20;
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
  if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) return cp | 1;
  if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return cp % 2 ? cp + 1 : cp;
  if (cp == 0x218 || cp == 0x21A) return cp + 1;
  return cp;
}

// The letters of Latin-1 with a foreign diacritic, as their base letters;
// the Romanian 'â' and 'î' stay.
char32_t fold_foreign(char32_t cp) {
  static constexpr char kBase[] =
      "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
  if (cp < 0xC0 || cp > 0xFF || cp == 0xD7 || cp == 0xF7 || cp == U'â' || cp == U'î' ||
      cp == U'Â' || cp == U'Î' || cp == 0xDE || cp == 0xDF || cp == 0xFE) {
    return cp;
  }
  return static_cast<char32_t>(kBase[cp - 0xC0]);
}

char32_t comma_below(char32_t cp) {
  if (cp == 0x15F) return 0x219;  // ş -> ș
  if (cp == 0x163) return 0x21B;  // ţ -> ț
  return cp;
}

// The words of a body: abbreviations between '#' skipped, '@', '$' and '%'
// ignored, everything that is not a letter or digit separating words; each
// word with foreign diacritics folded, in lower case, with comma-below
// letters, as the forms are written.
std::vector<std::string> words_of(const std::string& body) {
  std::string text;
  for (std::size_t k = 0; k < body.size(); ++k) {
    if (body[k] == '@' || body[k] == '$' || body[k] == '%') continue;
    if (body[k] == '#') {
      const std::size_t close = body.find('#', k + 2);
      if (close != std::string::npos) {
        text += ' ';
        k = close;
      }
      continue;
    }
    text += body[k];
  }
  std::vector<std::string> words;
  std::string word;
  std::size_t k = 0;
  while (k < text.size()) {
    const char32_t cp = next_code_point(text, k);
    if (is_letter(cp)) {
      append_utf8(comma_below(lower(fold_foreign(cp))), word);
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

struct TextCounts {
  uint64_t lexemes = 0;
  uint64_t forms = 0;
  uint64_t definitions = 0;
  uint64_t word_positions = 0;
};

TextCounts count_text_form(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::string section;
  std::unordered_map<std::string, uint64_t> lexemes_with_form;
  std::vector<std::string> bodies;
  TextCounts counts;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      section = line;
      continue;
    }
    if (section == "[lexemes]") {
      ++counts.lexemes;
      std::stringstream forms(fields_of(line, 3)[2]);
      std::string form;
      while (std::getline(forms, form, ',')) {
        ++counts.forms;
        ++lexemes_with_form[trimmed(form)];
      }
    } else if (section == "[definitions]") {
      bodies.push_back(fields_of(line, 5)[4]);
    }
  }
  counts.definitions = bodies.size();
  for (const std::string& body : bodies) {
    for (const std::string& word : words_of(body)) {
      const auto found = lexemes_with_form.find(word);
      if (found != lexemes_with_form.end()) counts.word_positions += found->second;
    }
  }
  return counts;
}

uint64_t count_rows(sqlite3* database, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(database, sql, -1, &statement, nullptr), SQLITE_OK) << sql;
  uint64_t value = 0;
  if (sqlite3_step(statement) == SQLITE_ROW) value = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  return value;
}

TEST(ThesaurusRealData, BuiltCountsEqualACountFromTheTextForm) {
  const TextCounts text = count_text_form(ORZU_THESAURUS_TEXT);
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open_v2(ORZU_THESAURUS_DATABASE, &database, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  EXPECT_EQ(count_rows(database, "SELECT count(DISTINCT id) FROM lexem"), text.lexemes);
  EXPECT_EQ(count_rows(database, "SELECT count(*) FROM lexem"), text.forms);
  EXPECT_EQ(count_rows(database, "SELECT count(*) FROM definition"), text.definitions);
  EXPECT_EQ(count_rows(database, "SELECT count(*) FROM defindex"), text.word_positions);
  sqlite3_close(database);
  // The size of the real thing, loosely: a different package version may
  // move these a little.
  EXPECT_GT(text.lexemes, 40000u);
  EXPECT_GT(text.forms, 300000u);
  EXPECT_GT(text.definitions, 45000u);
}

// The answer of `orzu search --db DICTIONARY ARGUMENTS...`: its plain output
// without the line feed that ends it.
std::string orzu_search(const std::string& arguments) {
  const std::string command = std::string("'") + ORZU_COMMAND + "' search --db '" +
                              ORZU_THESAURUS_DATABASE + "' " + arguments;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return "cannot run " + command;
  std::string answer;
  char buffer[4096];
  std::size_t read = 0;
  while ((read = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) answer.append(buffer, read);
  if (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer;
}

// The text of each definition in an answer: items are "text\nsource\n\n".
std::vector<std::string> definitions_of(const std::string& answer) {
  std::vector<std::string> texts;
  std::size_t start = 0;
  while (start < answer.size()) {
    const std::size_t end = answer.find('\n', start);
    if (end == std::string::npos) break;
    texts.push_back(answer.substr(start, end - start));
    const std::size_t next = answer.find("\n\n", end);
    if (next == std::string::npos) break;
    start = next + 2;
  }
  return texts;
}

TEST(ThesaurusRealData, LooksUpInflectedFormsMisspellingsAndPhrases) {
  const struct {
    const char* arguments;
    const char* first_definition_starts;
  } cases[] = {
      // An inflected form of an adjective, of a verb (hunspell forms).
      {"frumoaselor", "FRUMOS estetic, arătos, chipeş"},
      {"cântasem", "CÂNTA "},
      // ș/ț with comma below and with cedilla, and without diacritics.
      {"știință", "ŞTIINŢĂ disciplină"},
      {"ştiinţă", "ŞTIINŢĂ disciplină"},
      {"stiinta", "ŞTIINŢĂ disciplină"},
      {"--diacritics comma ştiinţelor", "ȘTIINȚĂ disciplină"},
      // A misspelling, with the approximate fallback.
      {"--similar vesellie", "VESELIE voioşie"},
      // The usage labels as abbreviations of the source.
      {"--abbreviations expanded veşnicie", "VEŞNICIE substantiv eternitate"},
      {"--abbreviations original veşnicie", "VEŞNICIE s. eternitate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::vector<std::string> definitions = definitions_of(orzu_search(c.arguments));
    ASSERT_FALSE(definitions.empty());
    EXPECT_THAT(definitions.front(), StartsWith(c.first_definition_starts));
  }
  // Usage labels in parentheses, as written and expanded.
  EXPECT_THAT(orzu_search("--abbreviations expanded veşnicie"),
              HasSubstr("(învechit) nemuritorie"));
  EXPECT_THAT(orzu_search("--abbreviations original veşnicie"), HasSubstr("(înv.) nemuritorie"));

  // Two words of a phrase inside the definitions.
  const std::vector<std::string> phrase =
      definitions_of(orzu_search("--definitions 'gândac de casă'"));
  EXPECT_THAT(phrase, Contains(StartsWith("TARACAN ")));
  EXPECT_THAT(phrase, Contains(StartsWith("TARHAN ")));
}

// With apertium-es-ro: the analyser's forms, the old spelling and the
// second source. (The query list of the coverage test covers far more.)
TEST(ThesaurusRealData, FindsTheAnalysersFormsTheOldSpellingAndTheSecondSource) {
  if (!ORZU_THESAURUS_HAS_APERTIUM) GTEST_SKIP() << "apertium-es-ro is not installed";
  const struct {
    const char* arguments;
    const char* some_definition_starts;
  } cases[] = {
      {"oameni", "OM "},            // a plural the hunspell entries lack
      {"sunt", "FI "},              // a suppletive form
      {"sîntem", "FI "},            // the old spelling of FI
      {"cîine", "CÂINE "},          // the old spelling with î
      {"neagră", "NEGRU "},         // a feminine adjective
      {"ploile", "PLOAIE lluvia"},  // only the second source has it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_THAT(definitions_of(orzu_search(c.arguments)),
                Contains(StartsWith(c.some_definition_starts)));
  }
  EXPECT_THAT(definitions_of(orzu_search("--source DRS casă")), ElementsAre("CASĂ casa"));
  // FI no longer has hunspell's false forms.
  EXPECT_THAT(definitions_of(orzu_search("fiesc")), Not(Contains(StartsWith("FI "))));
}

}  // namespace
