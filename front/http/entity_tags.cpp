/*
 * Turns a file's stat() identity or a run of bytes into a quoted hex tag, and looks for such a tag
 * in a client's list. Both kinds of tag go through the same hash and formatting; the dictionary's
 * hashes the settings first and carries that hash on into the file's identity. No state is kept,
 * so the file is looked at afresh on each call.
 */
#include "front/http/entity_tags.h"

#include <sys/stat.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace orzu::http {
namespace {

// 64-bit FNV-1a: enough to tell versions of a file apart.
uint64_t fingerprint(std::string_view bytes, uint64_t hash = 14695981039346656037ull) {
  // Passing an earlier result as hash continues it: the outcome equals hashing both runs of bytes
  // joined together.
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string quoted_hex(uint64_t hash) {
  char text[24];
  // Zero padding fixes the length: two quotes, 16 digits and the final NUL take 19 of the 24
  // bytes.
  std::snprintf(text, sizeof text, "\"%016" PRIx64 "\"", hash);
  return text;
}

// Empty when the file cannot be read (the dictionary will say so itself).
std::string file_identity(const std::optional<std::string>& path) {
  struct stat status {};
  if (!path || ::stat(path->c_str(), &status) != 0) return {};
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + ":" +
         std::to_string(status.st_size) + ":" + std::to_string(status.st_mtim.tv_sec) + "." +
         std::to_string(status.st_mtim.tv_nsec);
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string dictionary_tag(const std::optional<std::string>& file, std::string_view settings) {
  return quoted_hex(fingerprint(file_identity(file), fingerprint(settings)));
}

std::string bytes_tag(std::string_view bytes) { return quoted_hex(fingerprint(bytes)); }

bool if_none_match_names(std::string_view if_none_match, std::string_view tag) {
  while (true) {
    const std::size_t comma = if_none_match.find(',');
    std::string_view candidate = trimmed(if_none_match.substr(0, comma));
    if (candidate == "*") return true;
    if (candidate.starts_with("W/")) candidate.remove_prefix(2);
    if (!candidate.empty() && candidate == tag) return true;
    // Without a comma the substr above took the whole rest, so this was the last candidate.
    if (comma == std::string_view::npos) return false;
    if_none_match.remove_prefix(comma + 1);
  }
}

}  // namespace orzu::http
