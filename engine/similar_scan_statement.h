// kSimilarScanStatement: the statement of the approximate look-up's scan,
// every form measured with the SQL function `similar`. The neighbour search
// asks SQLite for this statement's plan, to return its rows in its order.
#pragma once

namespace orzu {

inline constexpr char kSimilarScanStatement[] =
    "select distinct id, lexem from lexem where similar(inflection, ?) < 2";

}  // namespace orzu
