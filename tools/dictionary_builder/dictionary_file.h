// write_dictionary_file: a whole dictionary, written to its file atomically.
//
// The database is built under a temporary name beside the output (the output
// name followed by ".partial"; a file of that name left by an interrupted run
// is replaced) and renamed over the output only once it is complete, so the
// output is either the previous file or the new one, never a half-written
// database. On any failure the temporary file is removed and BuildError
// (dictionary_writer.h) is thrown. The progress callback of the options also
// receives the phase "writing records" while the records go in.
#pragma once

#include <filesystem>

#include "tools/dictionary_builder/dictionary_text.h"
#include "tools/dictionary_builder/dictionary_writer.h"

namespace orzu::builder {

// Takes the dictionary over and releases its records once they are written,
// before the indexes are built (a smaller heap makes that phase faster).
BuildCounts write_dictionary_file(DictionaryText dictionary, const std::filesystem::path& output,
                                  const BuildOptions& options = {});

// Writes every record of the dictionary to an open writer, in table order.
void add_dictionary(DictionaryWriter& writer, const DictionaryText& dictionary,
                    const ProgressCallback& progress = {});

}  // namespace orzu::builder
