# Writes a C++ source that holds files as byte arrays, for page_files.h.
#   cmake -DOUTPUT=<file.cpp> -DFILES="<path>|<request path>,..." -P embed_files.cmake
# The type (with its charset) follows from the file's extension.
set(arrays "")
string(REPLACE "," ";" FILES "${FILES}")
set(entries "")
set(index 0)
foreach(entry IN LISTS FILES)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 file)
  list(GET parts 1 request_path)
  get_filename_component(extension "${file}" LAST_EXT)
  if(extension STREQUAL ".html")
    set(content_type "text/html; charset=utf-8")
  elseif(extension STREQUAL ".css")
    set(content_type "text/css; charset=utf-8")
  elseif(extension STREQUAL ".js")
    set(content_type "text/javascript; charset=utf-8")
  elseif(extension STREQUAL ".json")
    set(content_type "application/json; charset=utf-8")
  elseif(extension STREQUAL ".png")
    set(content_type "image/png")
  else()
    message(FATAL_ERROR "embed_files.cmake: no type for ${file}")
  endif()
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND arrays "const char kFile${index}[] = {${bytes} 0};\n")
  string(APPEND entries
         "    {\"${request_path}\", \"${content_type}\", std::string_view(kFile${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new" "// Written by front/http/embed_files.cmake; do not edit.
#include \"front/http/page_files.h\"

namespace orzu::http {
namespace {
${arrays}
const PageFile kPageFiles[] = {
${entries}};
}  // namespace

const PageFile* find_page_file(std::string_view path) {
  for (const PageFile& file : kPageFiles) {
    if (file.path == path) return &file;
  }
  return nullptr;
}

}  // namespace orzu::http
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
