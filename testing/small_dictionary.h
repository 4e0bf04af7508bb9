// fill_small_dictionary: the smallest dictionary that answers a search.
//
// 'casă' (lexeme 1, forms 'casă' and 'case') with one definition in source 1;
// source 2 has none. Source names are stored with comma-below letters, so
// answers in the default form show the cedilla ones. Shared by the tests of
// the requests and of the Linux front.
#pragma once

#include "testing/fixture_database.h"

namespace orzu::test {

inline void fill_small_dictionary(FixtureDatabase& fixture) {
  fixture.exec(
      "insert into source values (1, 'DEX', 'Dicționarul explicativ'), (2, 'MDA', 'Mic "
      "dicționar');"
      "insert into user values (1, 'ana');"
      "insert into lexem values (1, 'casă', 'casa', 'casă'), (1, 'casă', 'case', 'case');"
      "insert into definition values (10, 'Clădire de locuit.', 1, 1);"
      "insert into lexem_definition values (1, 10);");
}

}  // namespace orzu::test
