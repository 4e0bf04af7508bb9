// Entity tags: what the HTTP face's ETag and If-None-Match mean.
//
// An answer of the API holds while three things stay: the dictionary file
// (its device, inode, size and modification time, as stat() sees them: an
// administrator who replaces the file by renaming a new one over it changes
// the inode), the server's version, and the settings that decide answers
// (the server's defaults). dictionary_tag makes one tag of them, the same
// for every answer until one changes; a file's own bytes make the tag of a
// page file. Tags are strong, 16 hex digits in quotes.
//
// Pure functions, apart from the stat() of dictionary_tag. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orzu::http {

// file: the dictionary's path (nullopt or unreadable: only the rest
// counts); settings: whatever else decides the answers, as bytes.
std::string dictionary_tag(const std::optional<std::string>& file, std::string_view settings);

std::string bytes_tag(std::string_view bytes);

// If-None-Match (a list of tags, weak ones "W/..." compared as strong, or
// "*") names tag.
bool if_none_match_names(std::string_view if_none_match, std::string_view tag);

}  // namespace orzu::http
