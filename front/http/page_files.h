// The files the server sends as they are: the search page (index.html,
// orzu.css, orzu.js, from front/http/page/) and the API's description
// (openapi.json). They are embedded in the binary at build time
// (embed_files.cmake writes page_files.cpp), so that the command in the
// build tree and the installed one serve the same bytes, with no file to
// look for at run time and no way for the page and the server to come from
// different versions.
#pragma once

#include <string_view>

namespace orzu::http {

struct PageFile {
  std::string_view path;          // the request path that names it, "/" for the page
  std::string_view content_type;  // with its charset
  std::string_view bytes;
};

// The file for a request path, or nullptr. Static data; any thread.
const PageFile* find_page_file(std::string_view path);

}  // namespace orzu::http
