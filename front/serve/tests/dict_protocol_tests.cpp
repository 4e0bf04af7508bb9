// The DICT protocol without sockets: the words of a command line, the line
// reader's bounds, and a table of exchanges with a session on the demo
// dictionary (command → the exact reply lines).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/serve/dict_command.h"
#include "front/serve/dict_line_reader.h"
#include "front/serve/dict_session.h"
#include "front/serve/dictionary.h"

namespace orzu::serve {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Splitting returns an optional. A line whose quoting can't be completed gives no value, while an
// empty line gives a value holding no words, so callers can tell the two apart.
TEST(DictWords, AtomsAndBothQuotesWithBackslashes) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  };
  // A quote opens a quoted word only at the start of a word: in "it's" the apostrophe stays an
  // ordinary character. Inside quotes a backslash takes the next character literally, and ""
  // yields one empty word rather than none, which keeps the parameter count right for DEFINE * "".
  const std::vector<Case> cases = {
      {"DEFINE * casă", {"DEFINE", "*", "casă"}},
      {"  MATCH\t!  lev   casx  ", {"MATCH", "!", "lev", "casx"}},
      {R"(DEFINE * "apă rece")", {"DEFINE", "*", "apă rece"}},
      {R"(DEFINE * 'apă rece')", {"DEFINE", "*", "apă rece"}},
      {R"(DEFINE * "a \"b\" \\c")", {"DEFINE", "*", R"(a "b" \c)"}},
      {R"(DEFINE * "")", {"DEFINE", "*", ""}},
      {R"(CLIENT it's)", {"CLIENT", "it's"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const auto words = split_dict_words(c.line);
    // The optional is dereferenced on the next line, so a failed split has to end the test here
    // instead of being recorded and passed over.
    ASSERT_TRUE(words.has_value()) << c.line;
    EXPECT_EQ(*words, c.words) << c.line;
  }
  EXPECT_FALSE(split_dict_words(R"(DEFINE * "casă)").has_value());
  // The literal is raw, so the backslash really is the last byte of the line and has nothing left
  // to escape.
  EXPECT_FALSE(split_dict_words(R"(DEFINE * casă\)").has_value());
}

TEST(DictCommandParse, VerbsCountsAndErrors) {
  using Error = DictParse::Error;
  // In rows that expect an error, verb and parameters are only fillers. The loop below compares
  // them just for Error::none.
  struct Case {
    std::string line;
    Error error;
    DictVerb verb;
    std::vector<std::string> parameters;
  };
  // Three outcomes are kept apart. An empty line, an unknown verb or an open quote is a syntax
  // error; a known verb with the wrong number of words is a parameters error; everything else
  // parses. AUTH and SHOW FOO therefore parse without error and carry verbs of their own, which
  // lets the session answer them with 502 and 503. A keyword that selects the verb is used up:
  // SHOW DB leaves no parameters, SHOW INFO DVR leaves only DVR.
  const std::vector<Case> cases = {
      {"define DVR casă", Error::none, DictVerb::define, {"DVR", "casă"}},
      {"MATCH * prefix ca", Error::none, DictVerb::match, {"*", "prefix", "ca"}},
      {"SHOW DB", Error::none, DictVerb::show_db, {}},
      {"show databases", Error::none, DictVerb::show_db, {}},
      {"SHOW STRAT", Error::none, DictVerb::show_strat, {}},
      {"SHOW Strategies", Error::none, DictVerb::show_strat, {}},
      {"SHOW INFO DVR", Error::none, DictVerb::show_info, {"DVR"}},
      {"SHOW SERVER", Error::none, DictVerb::show_server, {}},
      {"CLIENT dict 1.13", Error::none, DictVerb::client, {"dict", "1.13"}},
      {"STATUS", Error::none, DictVerb::status, {}},
      {"HELP", Error::none, DictVerb::help, {}},
      {"QUIT", Error::none, DictVerb::quit, {}},
      {"OPTION MIME", Error::none, DictVerb::option_mime, {}},
      {"AUTH user secret", Error::none, DictVerb::unimplemented, {"user", "secret"}},
      {"SASLAUTH PLAIN", Error::none, DictVerb::unimplemented, {"PLAIN"}},
      {"SHOW FOO", Error::none, DictVerb::unknown_parameter, {"FOO"}},
      {"OPTION FOO", Error::none, DictVerb::unknown_parameter, {"FOO"}},
      {"DEFINE casă", Error::parameters, {}, {}},
      {"DEFINE * a b", Error::parameters, {}, {}},
      {"MATCH * lev", Error::parameters, {}, {}},
      {"SHOW INFO", Error::parameters, {}, {}},
      {"SHOW DB extra", Error::parameters, {}, {}},
      {"SHOW", Error::parameters, {}, {}},
      {"CLIENT", Error::parameters, {}, {}},
      {"QUIT now", Error::parameters, {}, {}},
      {"", Error::syntax, {}, {}},
      {"   ", Error::syntax, {}, {}},
      {"FROB x", Error::syntax, {}, {}},
      {R"(DEFINE * "open)", Error::syntax, {}, {}},
  };
  for (const Case& c : cases) {
    const DictParse parse = parse_dict_command(c.line);
    EXPECT_EQ(parse.error, c.error) << c.line;
    if (c.error != Error::none) continue;
    EXPECT_EQ(parse.command.verb, c.verb) << c.line;
    EXPECT_EQ(parse.command.parameters, c.parameters) << c.line;
  }
}

// Takes lines until the reader has no complete one left. An unfinished tail stays in the reader
// and is completed by a later append.
std::vector<DictLine> read_all(DictLineReader& reader) {
  std::vector<DictLine> lines;
  while (std::optional<DictLine> line = reader.next()) lines.push_back(*line);
  return lines;
}

TEST(DictLineReader, CutsOnLineFeedDropsCarriageReturnAndJoinsPieces) {
  DictLineReader reader;
  // The piece ends inside a word: STATUS is complete, but HEL must be held back until its line
  // feed arrives.
  reader.append("STATUS\r\nHEL");
  std::vector<DictLine> lines = read_all(reader);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "STATUS");
  // HELP ends with a bare line feed and QUIT with CR LF. Both count as line ends, and neither
  // leaves a stray carriage return in the text.
  reader.append("P\nQUIT\r\n");
  lines = read_all(reader);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "HELP");
  EXPECT_EQ(lines[1].text, "QUIT");
}

TEST(DictLineReader, ALineOverTheProtocolLimitIsTooLongOnceAndTheNextIsRead) {
  // 1022 bytes and CR LF are the most a line may hold.
  DictLineReader reader;
  reader.append(std::string(1022, 'a') + "\r\n");
  std::vector<DictLine> lines = read_all(reader);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_FALSE(lines[0].too_long);
  EXPECT_EQ(lines[0].text.size(), 1022u);

  // Sent in pieces, a long line is dropped as it comes; only its end counts.
  for (int i = 0; i < 100; ++i) reader.append(std::string(1000, 'b'));
  // 100,000 bytes have gone in without a line end, so there is nothing to report yet, not even
  // that the line is too long.
  EXPECT_TRUE(read_all(reader).empty());
  // The line end releases one entry for the whole long line, flagged and without text. STATUS,
  // from the same append, must come out untouched, which shows that dropping stops exactly at the
  // line feed.
  reader.append("b\r\nSTATUS\r\n");
  lines = read_all(reader);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].too_long);
  EXPECT_TRUE(lines[0].text.empty());
  EXPECT_FALSE(lines[1].too_long);
  EXPECT_EQ(lines[1].text, "STATUS");

  // One byte over the limit, this time arriving whole with its line end, so the check can't depend
  // on the line coming in pieces.
  reader.append(std::string(1023, 'c') + "\r\n");
  lines = read_all(reader);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].too_long);
}

// A session on the demo dictionary, with its replies cut into lines.
class DictExchange : public ::testing::Test {
 protected:
  // session_ has a default member initializer, so it is already built when this body runs. The
  // values set here reach the banner and STATUS only because the session looks at facts_ itself
  // and not at a copy made on construction.
  DictExchange() : dictionary_(ORZU_DEMO_DICTIONARY, SearchOptions{}) {
    facts_.host_name = "test";
    facts_.version = "1.0.0";
    facts_.status_text = [] { return std::string("connections 1, requests 0"); };
  }

  // Calls within one test share a session, so a setting such as OPTION MIME lasts for the later
  // calls. Each test gets a fresh fixture.
  std::vector<std::string> exchange(std::string_view line) {
    return lines_of(session_.answer(line));
  }

  static std::vector<std::string> lines_of(const DictReply& reply) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < reply.bytes.size()) {
      const std::size_t end = reply.bytes.find("\r\n", start);
      // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
      // returns a value.
      EXPECT_NE(end, std::string::npos) << "a reply line without CR LF";
      // Without this break, npos + 2 would wrap round to 1 and the loop would scan the same bytes
      // again without end.
      if (end == std::string::npos) break;
      lines.push_back(reply.bytes.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }

  // The declaration order matters: session_ is initialized from the three members above it, so it
  // must stay last. It is then also destroyed first.
  Dictionary dictionary_;
  ServerFacts facts_;
  ServerLimits limits_;
  DictSession session_{dictionary_, facts_, limits_, "<1.1@test>"};
};

constexpr char kDvr[] = R"(DVR "Dicţionarul Velmora al limbii române")";
constexpr char kDvt[] = R"(DVT "Dicţionarul vechi al Ţării de Sus")";

// All rows run in order on one session, so a command that changes how later replies look can't be
// put in this table. OPTION MIME has its own test for that reason.
TEST_F(DictExchange, TableOfCommandsAndTheirExactReplies) {
  struct Case {
    std::string command;
    std::vector<std::string> reply;
  };
  const std::string frumos_dvr =
      "FRUMOS, frumoasă, Plăcut la vedere sau la auz: o floare frumoasă, un cântec frumos.";
  const std::string frumos_dvt = "FRUMOS Chipeş, arătos; mândru.";
  // "*" gathers from every database, while "!" stops at the first that has a match: DEFINE !
  // frumos gives only the DVR entry although DVT has one too. The row with a zero byte passes its
  // length, 14, because a string built from the bare literal would end at that byte.
  const std::vector<Case> cases = {
      // An inflected form finds its headword, in every database, then in one.
      {"DEFINE * frumoaselor",
       {"150 2 definitions retrieved", std::string("151 \"frumos\" ") + kDvr, frumos_dvr, ".",
        std::string("151 \"frumos\" ") + kDvt, frumos_dvt, ".", "250 ok"}},
      {"define dvt FRUMOS",
       {"150 1 definitions retrieved", std::string("151 \"frumos\" ") + kDvt, frumos_dvt, ".",
        "250 ok"}},
      {"DEFINE ! frumos",
       {"150 1 definitions retrieved", std::string("151 \"frumos\" ") + kDvr, frumos_dvr, ".",
        "250 ok"}},
      {"DEFINE DSI frumos", {"552 no match"}},
      {"DEFINE * zzzz", {"552 no match"}},
      {"DEFINE * \"\"", {"552 no match"}},
      {"DEFINE XYZ casă", {"550 invalid database, use \"SHOW DB\" for list of databases"}},
      {"MATCH * exact frumoaselor",
       {"152 2 matches found", "DVR \"frumos\"", "DVT \"frumos\"", ".", "250 ok"}},
      {"MATCH DVT prefix ca",
       {"152 2 matches found", "DVT \"câine\"", "DVT \"casă\"", ".", "250 ok"}},
      {"MATCH ! lev casx", {"152 1 matches found", "DVR \"casă\"", ".", "250 ok"}},
      {"MATCH DVT . casx", {"152 1 matches found", "DVT \"casă\"", ".", "250 ok"}},
      // Any form may match: "case" is a form of casă.
      {"MATCH DVT re ^c.*e$",
       {"152 3 matches found", "DVT \"câine\"", "DVT \"casă\"", "DVT \"curge\"", ".", "250 ok"}},
      {"MATCH DVT word \"apă rece\"",
       {"152 2 matches found", "DVT \"izvor\"", "DVT \"apă\"", ".", "250 ok"}},
      {"MATCH * lev qqqqqqqq", {"552 no match"}},
      {"MATCH * soundex casa",
       {"551 invalid strategy, use \"SHOW STRAT\" for a list of strategies"}},
      {"MATCH XYZ lev casa", {"550 invalid database, use \"SHOW DB\" for list of databases"}},
      {"SHOW DB",
       {"110 3 databases present", kDvr, "DSI \"Dicţionar şcolar ilustrat\"", kDvt, ".", "250 ok"}},
      {"SHOW STRAT",
       {"111 6 strategies available",
        "exact \"Headwords the exact search finds (any inflected form)\"",
        "prefix \"Headwords starting with the word\"",
        "lev \"Headwords one edit away (approximate look-up)\"",
        "re \"Headwords matching a regular expression (ECMAScript)\"",
        "word \"Headwords whose definitions hold all the words, most definitions first\"",
        // A text line starting with a dot gets a second one.
        ".. \"The server's default: lev\"", ".", "250 ok"}},
      {"SHOW INFO XYZ", {"550 invalid database, use \"SHOW DB\" for list of databases"}},
      {"CLIENT test client", {"250 ok"}},
      {"STATUS", {"210 status connections 1, requests 0"}},
      {"SHOW FOO", {"503 command parameter not implemented"}},
      {"OPTION FOO", {"503 command parameter not implemented"}},
      {"AUTH user secret", {"502 command not implemented"}},
      {"DEFINE casă", {"501 syntax error, illegal parameters"}},
      {"MATCH * lev", {"501 syntax error, illegal parameters"}},
      {"SHOW DB extra", {"501 syntax error, illegal parameters"}},
      {"DEFINE * \xff\xfe", {"501 syntax error, illegal parameters"}},
      {"FROB", {"500 syntax error, command not recognized"}},
      {"", {"500 syntax error, command not recognized"}},
      {"DEFINE * \"open", {"500 syntax error, command not recognized"}},
      {std::string("DEFINE * ca\0sa", 14), {"500 syntax error, command not recognized"}},
  };
  for (const Case& c : cases)
    EXPECT_THAT(exchange(c.command), ElementsAreArray(c.reply)) << c.command;
  // This is the entry the line reader gives for an overlong line: flag set, text empty. It goes to
  // the session as a DictLine, since plain text couldn't carry the flag.
  DictLine too_long;
  too_long.too_long = true;
  EXPECT_THAT(lines_of(session_.answer(too_long)),
              ElementsAre("500 syntax error, command not recognized"));
}

TEST_F(DictExchange, BannerTextsHelpAndQuit) {
  EXPECT_EQ(session_.banner(), "220 test orzu 1.0.0 <mime> <1.1@test>\r\n");
  std::vector<std::string> info = exchange("SHOW INFO dvr");
  // Guards the indexing below, including end()[-2], the line before the last.
  ASSERT_GE(info.size(), 3u);
  EXPECT_EQ(info.front(), "112 database information follows");
  EXPECT_EQ(info[1], "DVR: Dicţionarul Velmora al limbii române");
  EXPECT_THAT(info.end()[-2], ".");
  EXPECT_THAT(info.back(), "250 ok");

  std::vector<std::string> server = exchange("SHOW SERVER");
  ASSERT_GE(server.size(), 4u);
  EXPECT_EQ(server.front(), "114 server information follows");
  EXPECT_THAT(server[2], ::testing::HasSubstr("60 headwords, 121 definitions, 3 databases"));

  std::vector<std::string> help = exchange("HELP");
  EXPECT_EQ(help.front(), "113 help text follows");
  EXPECT_EQ(help.back(), "250 ok");

  // The session holds no socket, so it can only mark the reply as the last one. Closing is left to
  // whoever sends the bytes.
  const DictReply quit = session_.answer("QUIT");
  EXPECT_EQ(quit.bytes, "221 bye\r\n");
  EXPECT_TRUE(quit.close);
}

TEST_F(DictExchange, OptionMimePrefacesEveryTextWithHeaders) {
  // The setting has to come first, as it changes the later replies of this session. The headers
  // and their blank line then belong to the text, after the 152 status and before the first match.
  EXPECT_THAT(exchange("OPTION MIME"), ElementsAre("250 ok - using MIME headers"));
  EXPECT_THAT(exchange("MATCH DVT exact frumos"),
              ElementsAre("152 1 matches found", "Content-type: text/plain; charset=utf-8",
                          "Content-transfer-encoding: 8bit", "", "DVT \"frumos\"", ".", "250 ok"));
}

TEST(DictText, QuotedWordsAndTheRefusal) {
  // Both the quote and the backslash get a backslash in front, the same escaping that
  // split_dict_words undoes.
  EXPECT_EQ(dict_quoted(R"(a"b\c)"), R"("a\"b\\c")");
  EXPECT_EQ(dict_refusal(), "420 server temporarily unavailable\r\n");
}

// The decision is made from the line alone, with no dictionary or session. Length counts in
// characters: for prefix, "ca" (2) is long and "cas" (3) is not; for lev, "frunos" (6) is long and
// "casx" (4) is not. "ţară" is 6 bytes but 4 characters, so it is short. Lines that will only get
// an error are never long.
TEST(DictLongRequests, TheMatchesThatMayTakeLongAndNothingElse) {
  const struct {
    const char* line;
    bool may_take_long;
  } cases[] = {
      {"MATCH * re ^c.*e$", true},
      {"MATCH DVT word \"apă rece\"", true},
      {"MATCH * prefix ca", true},    // thousands of headwords
      {"MATCH * prefix cas", false},
      {"MATCH * lev casx", false},    // a short misspelling
      {"MATCH * lev frunos", true},   // the trigram search
      {"MATCH * . frunos", true},
      {"MATCH * lev ţară", false},    // characters, not bytes
      {"match * RE x", false},        // strategies are named exactly (551)
      {"MATCH * exact frumoaselor", false},
      {"MATCH * soundex frumos", false},
      {"DEFINE * frumoaselor", false},
      {"SHOW DB", false},
      {"MATCH * re", false},          // 501
      {"MATCH * re \"open", false},  // 500
  };
  for (const auto& c : cases) EXPECT_EQ(may_take_long(DictLine{c.line}), c.may_take_long) << c.line;
  // The words alone would count as long, being a regular-expression match, so it is the flag that
  // decides here.
  EXPECT_FALSE(may_take_long(DictLine{"MATCH * re x", true}));  // too long: 500 at once
}

TEST(DictBudget, AnAnswerPastItsBytesIsCutAndSaysHowManyItHolds) {
  Dictionary dictionary(ORZU_DEMO_DICTIONARY, SearchOptions{});
  ServerFacts facts;
  ServerLimits limits;
  limits.max_answer_bytes = 40;  // room for a few headwords, not for all
  DictSession session(dictionary, facts, limits, "<x@y>");
  const DictReply reply = session.answer("MATCH * prefix c");
  EXPECT_TRUE(reply.cut);
  // Must be fatal: on a reply such as "552 no match" the std::stoul below would find no digits and
  // throw.
  ASSERT_TRUE(reply.bytes.starts_with("152 "));
  const std::size_t count = std::stoul(reply.bytes.substr(4));
  EXPECT_GT(count, 0u);
  EXPECT_LT(count, 18u);
  std::size_t lines = 0;
  // Counts line ends, stepping two bytes past each CR LF so that none is found twice.
  for (std::size_t at = 0; (at = reply.bytes.find("\r\n", at)) != std::string::npos; at += 2)
    ++lines;
  // The number in the 152 line must be that of the matches kept, not of those found. With 2 kept
  // the reply has 5 lines, so a cut answer still reads as a complete one.
  EXPECT_EQ(lines, count + 3);  // 152, the matches, ".", 250
}

}  // namespace
}  // namespace orzu::serve
