// The DICT command reader and a whole session on any bytes a client may send.
//
// Input: the bytes of a connection, fed to the line reader in pieces of the
// sizes the first byte chooses. Checks: a line never exceeds the protocol's
// limit; split_dict_words gives back the same words from its own words
// written quoted; every reply on the demo dictionary is whole lines ending
// in CR LF and starts with a three-digit status.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "front/serve/dict_command.h"
#include "front/serve/dict_line_reader.h"
#include "front/serve/dict_session.h"
#include "front/serve/dictionary.h"
#include "fuzz/fuzz_check.h"

using namespace orzu;
using namespace orzu::serve;

namespace {

void check_words(std::string_view line) {
  const std::optional<std::vector<std::string>> words = split_dict_words(line);
  if (!words.has_value()) return;
  std::string written;
  for (const std::string& word : *words) written += dict_quoted(word) + " ";
  const std::optional<std::vector<std::string>> again = split_dict_words(written);
  fuzz::check(again.has_value() && *again == *words, "quoted words read back differently", line);
  parse_dict_command(line);
}

void check_reply(const DictReply& reply, std::string_view line) {
  const std::string& bytes = reply.bytes;
  fuzz::check(bytes.size() >= 5 && bytes.ends_with("\r\n"), "a reply that is not whole lines", line);
  fuzz::check(bytes[0] >= '1' && bytes[0] <= '5' && bytes[1] >= '0' && bytes[1] <= '9' &&
                  bytes[2] >= '0' && bytes[2] <= '9' && bytes[3] == ' ',
              "a reply without a status", line);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') fuzz::check(i > 0 && bytes[i - 1] == '\r', "a bare line feed", line);
    if (bytes[i] == '\r') fuzz::check(i + 1 < bytes.size() && bytes[i + 1] == '\n', "a bare CR", line);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Dictionary dictionary(ORZU_DEMO_DICTIONARY, SearchOptions{});
  static const ServerFacts facts;
  static const ServerLimits limits;
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  DictSession session(dictionary, facts, limits, "<fuzz@test>");
  DictLineReader reader;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    reader.append(bytes.substr(at, piece));
    while (std::optional<DictLine> line = reader.next()) {
      fuzz::check(line->text.size() < kMaxDictLineBytes, "a line over the limit", line->text);
      check_words(line->text);
      check_reply(session.answer(*line), line->text);
    }
  }
  return 0;
}
