// The six rewriting expressions of the definition formatter, as linear scans.
//
// Each function gives, byte for byte, what std::regex_replace gives with the
// ECMAScript grammar and the pattern named beside it: the leftmost match is
// taken, with the ECMAScript choice between greedy and lazy repetition, and
// every match is replaced, left to right, without overlaps. Over the UTF-8
// bytes, `\s` is ASCII white space (blank, \t, \n, \v, \f, \r), `\d` an ASCII
// digit, and `.` any byte but line feed and carriage return.
//
// Why not std::regex itself: its backtracking matcher recurses once per
// character of patterns such as "#.+?#\s*,?\s*", so one long body with an
// unclosed '#' exhausts the stack of the host's thread. These scans visit
// every byte a bounded number of times and use no recursion, so any body,
// however long or malformed, is safe. The three whose replacements are never
// longer than their matches rewrite the text they are given in place (pass a
// text that is no longer needed with std::move). Pure functions; safe on any
// thread.
#pragma once

#include <string>
#include <string_view>

#include "text/abbreviation_expander.h"

namespace orzu {

// marker '^': "\s*\^(\d+)"  to " $1" (superscript number)
// marker '_': "\s*_(\d+)"   to " $1" (subscript number)
// REQUIRES: marker is '^' or '_'.
std::string replace_script_numbers(std::string text, char marker);

// marker '^': "\s*\^\{([^}]*)\}"  to " $1" (braced superscript)
// marker '_': "\s*_\{([^}]*)\}"   to " $1" (braced subscript)
// REQUIRES: marker is '^' or '_'.
std::string replace_braced_scripts(std::string text, char marker);

// "#(.+?)#" to "#" + expand($1) + "#": each abbreviation is handed to the
// callback, in text order, and its answer put between the two '#'.
std::string expand_abbreviations(std::string_view text, const AbbreviationExpander& expand);

// "#.+?#\s*,?\s*" to "": each abbreviation with the blanks, one optional
// comma and the blanks that follow it.
std::string remove_abbreviations(std::string text);

}  // namespace orzu
