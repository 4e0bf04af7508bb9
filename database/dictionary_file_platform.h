// The two halves of database/dictionary_file.h: what each platform supplies
// and what they share. dictionary_file.cpp holds the shared half (the checks
// of a path's text and of the header, the registry of opened files, the
// order of the checks); dictionary_file_posix.cpp and
// dictionary_file_windows.cpp each hold one platform's half (opening the
// file, looking for its side files, reading it, and the members of
// OpenedDictionaryFile that do so). CMake compiles one of the two.
// For database/ only; thread-safety as in dictionary_file.h.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "database/dictionary_file.h"

namespace orzu::dictionary_file_platform {

using NativeHandle = OpenedDictionaryFile::NativeHandle;

// --- Each platform's half.

// The opened file the path names now, or nullptr when the path names no
// regular file or cannot be opened for reading; the one the process holds
// already when it is the same file (register_file).
std::shared_ptr<OpenedDictionaryFile> open_plain_file(std::u16string_view path);

// Whether none of kSideFileSuffixes appended to the path names anything; a
// name that cannot be examined counts as present.
bool side_files_absent(std::u16string_view path);

// Gives up the handle of an opened file that is being destroyed.
void close_native(NativeHandle handle);

// --- The shared half.

// The opened file of that identity, if one still lives.
std::shared_ptr<OpenedDictionaryFile> find_by_identity(const FileIdentity& identity);

// Makes the opened file for a handle just opened, unless the file is known
// already: then the known one, and the new handle is handed to `discard`.
using DiscardHandle = void (*)(NativeHandle);
std::shared_ptr<OpenedDictionaryFile> register_file(NativeHandle handle,
                                                    const FileIdentity& identity,
                                                    std::string path_utf8, DiscardHandle discard);

}  // namespace orzu::dictionary_file_platform
