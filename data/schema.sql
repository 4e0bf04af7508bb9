-- Schema of the Velmora ORZU dictionary database.
-- The component only reads these tables; the dictionary builder (tools/)
-- creates them: it runs the CREATE TABLE statements first and the CREATE
-- INDEX statements after the rows are in. Each index serves a query of the
-- component.

-- One row for every inflected form of a lexeme: `id` is the lexeme's
-- identifier and repeats across its forms. `lexem` is the headword as written,
-- `inflection` the form without diacritics, `inflection_dia` the form with its
-- diacritics (comma-below letters, lower case).
CREATE TABLE lexem (
  id INTEGER NOT NULL,
  lexem TEXT NOT NULL,
  inflection TEXT NOT NULL,
  inflection_dia TEXT NOT NULL
);
CREATE INDEX lexem_by_lexem ON lexem(lexem, id);
CREATE INDEX lexem_by_inflection ON lexem(inflection, id);
CREATE INDEX lexem_by_inflection_dia ON lexem(inflection_dia, id);

CREATE TABLE source (
  id INTEGER PRIMARY KEY,
  shortname TEXT NOT NULL,
  name TEXT NOT NULL
);

CREATE TABLE user (
  id INTEGER PRIMARY KEY,
  user TEXT NOT NULL
);

-- Bodies are kept in the compact markup that the formatter resolves.
CREATE TABLE definition (
  id INTEGER PRIMARY KEY,
  definition TEXT,
  source_id INTEGER NOT NULL,
  user_id INTEGER NOT NULL
);

CREATE TABLE lexem_definition (
  lexem_id INTEGER NOT NULL,
  definition_id INTEGER NOT NULL
);
CREATE INDEX lexem_definition_by_lexem ON lexem_definition(lexem_id, definition_id);

-- Every word of every definition body whose form belongs to a lexeme, with
-- its position (counted in words from 0). The index covers the full-text
-- search's position query, so it never touches the table itself.
CREATE TABLE defindex (
  definition_id INTEGER NOT NULL,
  lexem_id INTEGER NOT NULL,
  position INTEGER NOT NULL
);
CREATE INDEX defindex_by_lexem ON defindex(lexem_id, definition_id, position);

CREATE TABLE abbreviation (
  source_id INTEGER NOT NULL,
  abbrev TEXT NOT NULL,
  description TEXT
);
CREATE INDEX abbreviation_by_source ON abbreviation(source_id, abbrev);

-- Trigram index over the forms without diacritics, for the approximate look-up:
-- one row per distinct (lexeme, headword, form without diacritics). A database
-- may lack it; the approximate look-up then scans `lexem`.
CREATE VIRTUAL TABLE lexem_trigram USING fts5(
  lex_id UNINDEXED,
  lexem UNINDEXED,
  inflection,
  tokenize = 'trigram'
);
