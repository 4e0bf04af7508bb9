#include "text/neighbour_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "text/edit_distance.h"

namespace orzu {
namespace {

using Keys = std::vector<std::string>;

TEST(NeighbourKeys, TheTextAndItsDeletionsWithoutRepeats) {
  EXPECT_EQ(neighbour_keys("casa"), (Keys{"casa", "asa", "csa", "caa", "cas"}));
  EXPECT_EQ(neighbour_keys("ana"), (Keys{"ana", "na", "aa", "an"}));
  EXPECT_EQ(neighbour_keys("aaa"), (Keys{"aaa", "aa"}));
  EXPECT_EQ(neighbour_keys("a"), (Keys{"a", ""}));
  EXPECT_EQ(neighbour_keys(""), (Keys{""}));
  // Code points, not bytes, are deleted; a stray byte is the letter it
  // stands for, as the distance reads it.
  EXPECT_EQ(neighbour_keys("mă"), (Keys{"mă", "ă", "m"}));
  EXPECT_EQ(neighbour_keys("m\xE9"), (Keys{"mé", "é", "m"}));
  EXPECT_EQ(code_point_count("mă\xE9"), 3u);
}

bool share_a_key(const std::string& a, const std::string& b) {
  const Keys keys_a = neighbour_keys(a);
  for (const std::string& key : neighbour_keys(b)) {
    if (std::find(keys_a.begin(), keys_a.end(), key) != keys_a.end()) return true;
  }
  return false;
}

// Every pair of short texts within one edit shares a key, whatever the bytes.
TEST(NeighbourKeys, TextsWithinOneEditAlwaysShareAKey) {
  const std::vector<std::string> pieces = {
      "a", "b", "ă", "â", "ș", "\xE9", "é", "\xC3", "\x80", "\xF0\x9F\x98\x80", "\""};
  std::mt19937 random(7);
  auto text = [&](std::size_t length) {
    std::string made;
    for (std::size_t i = 0; i < length; ++i) made += pieces[random() % pieces.size()];
    return made;
  };
  int near_pairs = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::string a = text(random() % 6);
    // A neighbour of a, or another text altogether.
    std::string b = text(random() % 6);
    if (round % 2 == 0 && !a.empty()) {
      b = a;
      const std::size_t at = random() % a.size();
      switch (random() % 3) {
        case 0:
          b.erase(at, 1);
          break;
        case 1:
          b.insert(at, pieces[random() % pieces.size()]);
          break;
        default:
          b.replace(at, 1, pieces[random() % pieces.size()]);
          break;
      }
    }
    if (edit_distance(a, b) > 1) continue;
    ++near_pairs;
    EXPECT_TRUE(share_a_key(a, b)) << "'" << a << "' and '" << b << "'";
  }
  EXPECT_GT(near_pairs, 5000);
}

}  // namespace
}  // namespace orzu
