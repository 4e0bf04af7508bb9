#!/bin/sh
# A copy of a dictionary whose trigram index is built anew with other FTS5
# options, for comparing the trigram path (orzu-bench --only trigram) and its
# answers (orzu-trigram-answers) between builds of the index.
#
#   bench/trigram_variant.sh SQLITE_SHELL SOURCE OUT 'OPTIONS' ['SQL']
#
# OPTIONS follow the three columns in the CREATE VIRTUAL TABLE statement
# (for instance "tokenize = 'trigram', detail = none"); SQL, when given, runs
# after the table is created and before it is filled (an FTS5 setting such as
# "INSERT INTO lexem_trigram(lexem_trigram, rank) VALUES('pgsz', 16000)").
# The rows and the final 'optimize' are the dictionary builder's. The copy
# loses its neighbour table, so that orzu-bench measures it in place instead
# of copying it again. SOURCE is only read. Prints the pages the old and the
# new index take.
set -eu
shell=$1 source=$2 out=$3 options=$4 settings=${5:-}
cp "$source" "$out"
used="(select page_count - freelist_count from pragma_page_count, pragma_freelist_count)"
"$shell" "$out" <<SQL
DROP TRIGGER lexem_neighbour_stale_after_insert;
DROP TRIGGER lexem_neighbour_stale_after_update;
DROP TRIGGER lexem_neighbour_stale_after_delete;
DROP TABLE lexem_neighbour;
DROP TABLE lexem_neighbour_valid;
CREATE TEMP TABLE used_pages(step TEXT, pages INTEGER);
INSERT INTO used_pages VALUES('with the old index', $used);
DROP TABLE lexem_trigram;
INSERT INTO used_pages VALUES('without an index', $used);
CREATE VIRTUAL TABLE lexem_trigram USING fts5(
  lex_id UNINDEXED,
  lexem UNINDEXED,
  inflection,
  $options
);
$settings;
INSERT INTO lexem_trigram(lex_id, lexem, inflection)
  SELECT DISTINCT id, lexem, inflection FROM lexem ORDER BY id, inflection;
INSERT INTO lexem_trigram(lexem_trigram) VALUES('optimize');
INSERT INTO used_pages VALUES('with the new index', $used);
SELECT 'old index: ' || ((SELECT pages FROM used_pages WHERE step = 'with the old index') -
                         (SELECT pages FROM used_pages WHERE step = 'without an index')) ||
       ' pages, new index: ' ||
       ((SELECT pages FROM used_pages WHERE step = 'with the new index') -
        (SELECT pages FROM used_pages WHERE step = 'without an index')) ||
       ' pages of ' || (SELECT page_size FROM pragma_page_size) || ' bytes';
SQL
