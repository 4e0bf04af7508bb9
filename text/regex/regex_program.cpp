/*
 * Turns an overlong pattern away by its size alone, so compile_regex receives only patterns within
 * the limit.
 */
#include "text/regex/regex_program.h"

#include "text/regex/regex_compiler.h"

namespace orzu {

RegexProgram RegexProgram::compile(std::string_view pattern) {
  if (pattern.size() > kMaxRegexPatternBytes) {
    RegexProgram program;
    program.refusal_ = RegexRefusal::kTooLong;
    return program;
  }
  return compile_regex(pattern);
}

}  // namespace orzu
