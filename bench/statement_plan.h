// StatementPlan and BareRunner: the floor of a request, as SQLite alone.
//
// A plan is the list of SQL statements that one request runs, each with the
// parameters it binds and the columns it reads, in order. BareRunner steps a
// plan through SQLite with nothing else around it: no engine, no formatting,
// no answer text. It is what any implementation of the request has to pay,
// so the product's time divided by the plan's time says how much the product
// adds.
//
// Three ways to run a plan:
//   prepared_once   each distinct SQL text is compiled on first use and then
//                   only reset and rebound (the floor proper);
//   prepare_per_call every statement is compiled and finalized in each call,
//                   as code without a statement cache does;
//   one_transaction as prepared_once, inside one read transaction, so that
//                   SQLite takes its file lock once per call instead of once
//                   per statement.
// A runner owns its statements and borrows the connection, which must
// outlive it. One runner per thread; the connection may be shared.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace orzu::bench {

using Parameter = std::variant<int64_t, std::string>;

// `unread` stands for a column that the statement yields and the request
// leaves alone.
enum class ColumnKind { integer, text, unread };

struct PlanStep {
  std::string sql;
  std::vector<Parameter> parameters;  // bound as 1, 2, ...
  std::vector<ColumnKind> columns;    // read from every row
};

struct StatementPlan {
  std::vector<PlanStep> steps;
};

enum class RunMode { prepared_once, prepare_per_call, one_transaction };

class BareRunner {
 public:
  explicit BareRunner(sqlite3* connection);
  ~BareRunner();
  BareRunner(const BareRunner&) = delete;
  BareRunner& operator=(const BareRunner&) = delete;

  // Runs every step to its last row. Returns the number of rows read, so
  // that the work cannot be optimised away. Throws std::runtime_error when a
  // statement does not compile.
  uint64_t run(const StatementPlan& plan, RunMode mode);

 private:
  sqlite3_stmt* prepared(const std::string& sql);
  static uint64_t step_all(sqlite3_stmt* statement, const PlanStep& step);

  sqlite3* connection_;
  std::map<std::string, sqlite3_stmt*> statements_;
};

// Compiles or throws "cannot prepare: <message> -- <sql>".
sqlite3_stmt* prepare_or_throw(sqlite3* connection, const std::string& sql);

}  // namespace orzu::bench
