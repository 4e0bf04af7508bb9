#include "tools/dictionary_builder/dictionary_file.h"

#include <string>
#include <system_error>

namespace orzu::builder {
namespace {

std::string display(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

void add_dictionary(DictionaryWriter& writer, const DictionaryText& dictionary,
                    const ProgressCallback& progress) {
  const uint64_t total = dictionary.sources.size() + dictionary.users.size() +
                         dictionary.abbreviations.size() + dictionary.lexemes.size() +
                         dictionary.definitions.size();
  uint64_t done = 0;
  const auto advance = [&] {
    if (progress && done % 8192 == 0) progress(BuildProgress{"writing records", done, total});
    ++done;
  };
  for (const SourceRecord& source : dictionary.sources) {
    advance();
    writer.add_source(source);
  }
  for (const UserRecord& user : dictionary.users) {
    advance();
    writer.add_user(user);
  }
  for (const AbbreviationRecord& abbreviation : dictionary.abbreviations) {
    advance();
    writer.add_abbreviation(abbreviation);
  }
  for (const LexemeRecord& lexeme : dictionary.lexemes) {
    advance();
    writer.add_lexeme(lexeme);
  }
  for (const DefinitionRecord& definition : dictionary.definitions) {
    advance();
    writer.add_definition(definition);
  }
  if (progress) progress(BuildProgress{"writing records", done, total});
}

BuildCounts write_dictionary_file(DictionaryText dictionary, const std::filesystem::path& output,
                                  const BuildOptions& options) {
  std::filesystem::path partial = output;
  partial += ".partial";
  std::error_code error;
  std::filesystem::remove(partial, error);
  BuildCounts counts;
  {
    DictionaryWriter writer(partial, options);
    add_dictionary(writer, dictionary, options.progress);
    dictionary = DictionaryText();
    counts = writer.finish();
  }
  std::filesystem::rename(partial, output, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    throw BuildError("cannot move the finished database to " + display(output) + ": " +
                     error.message());
  }
  return counts;
}

}  // namespace orzu::builder
