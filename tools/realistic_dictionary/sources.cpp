#include "tools/realistic_dictionary/sources.h"

#include <array>

namespace orzu::realistic {
namespace {

using Kind = AbbreviationKind;

// Invented dictionary titles: what a source's name and short name look like.
struct SourceTitle {
  const char* shortname;
  const char* name;
  double weight;
};

constexpr std::array<SourceTitle, 36> kSourceTitles{{
    {"DGL3", "Dicționarul general al limbii române, ediția a III-a", 30},
    {"DGL2", "Dicționarul general al limbii române, ediția a II-a", 22},
    {"DLV", "Dicționarul limbii vechi", 14},
    {"MDL", "Marele dicționar al limbii", 18},
    {"DEC", "Dicționar explicativ concis", 9},
    {"NDU", "Noul dicționar universal", 8},
    {"DOR", "Dicționar ortografic, ortoepic și morfologic", 12},
    {"DSN", "Dicționar de sinonime", 6},
    {"DAN", "Dicționar de antonime", 2},
    {"DNE", "Dicționar de neologisme", 7},
    {"DET", "Dicționar etimologic", 5},
    {"DRG", "Dicționar de regionalisme", 3},
    {"DAR", "Dicționar de arhaisme", 2.5},
    {"DAG", "Dicționar de argou", 1.2},
    {"DTM", "Dicționar de termeni medicali", 2},
    {"DTJ", "Dicționar de termeni juridici", 1.2},
    {"DTE", "Dicționar de termeni economici", 1.2},
    {"DTT", "Dicționar tehnic", 1.5},
    {"DBT", "Dicționar de botanică", 1},
    {"DZO", "Dicționar de zoologie", 1},
    {"DMZ", "Dicționar de muzică", 0.6},
    {"DAT", "Dicționar de artă și arhitectură", 0.6},
    {"DMT", "Dicționar de mitologie", 0.5},
    {"DRL", "Dicționar religios", 0.6},
    {"DIF", "Dicționar de informatică", 0.7},
    {"DGE", "Dicționar geografic", 0.8},
    {"DIS", "Dicționar de istorie", 0.6},
    {"DLG", "Dicționar de lingvistică", 0.5},
    {"DFL", "Dicționar de filozofie", 0.4},
    {"DCH", "Dicționar de chimie", 0.5},
    {"DPR", "Dicționar de proverbe și expresii", 1.5},
    {"DNP", "Dicționar de nume proprii", 1.5},
    {"DDL", "Dicționar de diminutive", 0.8},
    {"DPL", "Dicționar de pluraluri", 1},
    {"DSC", "Dicționar școlar", 4},
    {"DCV", "Dicționar de cuvinte vechi și rare", 0.8},
}};

}  // namespace

const std::vector<CatalogueAbbreviation>& abbreviation_catalogue() {
  static const std::vector<CatalogueAbbreviation> catalogue = {
      // Grammar: the part of speech after the headword, and the forms.
      {"s. f.", "substantiv feminin", Kind::grammar},
      {"s. m.", "substantiv masculin", Kind::grammar},
      {"s. n.", "substantiv neutru", Kind::grammar},
      {"s. f. pl.", "substantiv feminin plural", Kind::grammar},
      {"s. m. pl.", "substantiv masculin plural", Kind::grammar},
      {"s. m. și f.", "substantiv masculin și feminin", Kind::grammar},
      {"adj.", "adjectiv", Kind::grammar},
      {"adj. invar.", "adjectiv invariabil", Kind::grammar},
      {"adv.", "adverb", Kind::grammar},
      {"vb.", "verb", Kind::grammar},
      {"v. tr.", "verb tranzitiv", Kind::grammar},
      {"v. intr.", "verb intranzitiv", Kind::grammar},
      {"v. refl.", "verb reflexiv", Kind::grammar},
      {"v. tr. și refl.", "verb tranzitiv și reflexiv", Kind::grammar},
      {"pron.", "pronume", Kind::grammar},
      {"pron. pers.", "pronume personal", Kind::grammar},
      {"pron. dem.", "pronume demonstrativ", Kind::grammar},
      {"conj.", "conjuncție", Kind::grammar},
      {"prep.", "prepoziție", Kind::grammar},
      {"interj.", "interjecție", Kind::grammar},
      {"num. card.", "numeral cardinal", Kind::grammar},
      {"num. ord.", "numeral ordinal", Kind::grammar},
      {"art.", "articol", Kind::grammar},
      {"pl.", "plural", Kind::grammar},
      {"sg.", "singular", Kind::grammar},
      {"gen.-dat.", "genitiv-dativ", Kind::grammar},
      {"voc.", "vocativ", Kind::grammar},
      {"ind. prez.", "indicativ prezent", Kind::grammar},
      {"conj. prez.", "conjunctiv prezent", Kind::grammar},
      {"part.", "participiu", Kind::grammar},
      {"ger.", "gerunziu", Kind::grammar},
      {"pers. 3", "persoana a treia", Kind::grammar},
      {"loc. adv.", "locuțiune adverbială", Kind::grammar},
      {"loc. adj.", "locuțiune adjectivală", Kind::grammar},
      {"loc. prep.", "locuțiune prepozițională", Kind::grammar},
      {"loc. vb.", "locuțiune verbală", Kind::grammar},
      // Register.
      {"pop.", "popular", Kind::register_},
      {"înv.", "învechit", Kind::register_},
      {"reg.", "regional", Kind::register_},
      {"fig.", "figurat", Kind::register_},
      {"fam.", "familiar", Kind::register_},
      {"arg.", "argotic", Kind::register_},
      {"livr.", "livresc", Kind::register_},
      {"rar", "rar", Kind::register_},
      {"ir.", "ironic", Kind::register_},
      {"peior.", "peiorativ", Kind::register_},
      {"depr.", "depreciativ", Kind::register_},
      {"glum.", "glumeț", Kind::register_},
      {"poet.", "poetic", Kind::register_},
      {"dim.", "diminutiv", Kind::register_},
      {"augm.", "augmentativ", Kind::register_},
      {"eufem.", "eufemistic", Kind::register_},
      {"p. ext.", "prin extensiune", Kind::register_},
      {"p. anal.", "prin analogie", Kind::register_},
      {"p. restr.", "prin restricție", Kind::register_},
      {"spec.", "special", Kind::register_},
      {"ext.", "extensiune", Kind::register_},
      // Domain.
      {"bot.", "botanică", Kind::domain},
      {"zool.", "zoologie", Kind::domain},
      {"med.", "medicină", Kind::domain},
      {"chim.", "chimie", Kind::domain},
      {"fiz.", "fizică", Kind::domain},
      {"mat.", "matematică", Kind::domain},
      {"jur.", "juridic", Kind::domain},
      {"mil.", "militar", Kind::domain},
      {"muz.", "muzică", Kind::domain},
      {"tehn.", "tehnică", Kind::domain},
      {"ist.", "istorie", Kind::domain},
      {"geogr.", "geografie", Kind::domain},
      {"gram.", "gramatică", Kind::domain},
      {"lingv.", "lingvistică", Kind::domain},
      {"filoz.", "filozofie", Kind::domain},
      {"rel.", "religie", Kind::domain},
      {"bis.", "bisericesc", Kind::domain},
      {"econ.", "economie", Kind::domain},
      {"astr.", "astronomie", Kind::domain},
      {"anat.", "anatomie", Kind::domain},
      {"agr.", "agricultură", Kind::domain},
      {"arhit.", "arhitectură", Kind::domain},
      {"inform.", "informatică", Kind::domain},
      {"min.", "minerit", Kind::domain},
      {"mar.", "marină", Kind::domain},
      {"sport.", "sport", Kind::domain},
      {"teatr.", "teatru", Kind::domain},
      {"cin.", "cinematografie", Kind::domain},
      {"electr.", "electricitate", Kind::domain},
      {"geol.", "geologie", Kind::domain},
      {"biol.", "biologie", Kind::domain},
      {"farm.", "farmacie", Kind::domain},
      {"ornit.", "ornitologie", Kind::domain},
      {"entom.", "entomologie", Kind::domain},
      {"iht.", "ihtiologie", Kind::domain},
      {"silv.", "silvicultură", Kind::domain},
      {"text.", "industria textilă", Kind::domain},
      {"tipogr.", "tipografie", Kind::domain},
      {"constr.", "construcții", Kind::domain},
      {"ferov.", "feroviar", Kind::domain},
      {"av.", "aviație", Kind::domain},
      {"pict.", "pictură", Kind::domain},
      {"mit.", "mitologie", Kind::domain},
      {"psih.", "psihologie", Kind::domain},
      {"sociol.", "sociologie", Kind::domain},
      {"pol.", "politică", Kind::domain},
      {"fin.", "finanțe", Kind::domain},
      {"com.", "comerț", Kind::domain},
      {"culin.", "culinar", Kind::domain},
      {"vet.", "medicină veterinară", Kind::domain},
      {"metal.", "metalurgie", Kind::domain},
      {"fot.", "fotografie", Kind::domain},
      {"log.", "logică", Kind::domain},
      {"ret.", "retorică", Kind::domain},
      {"lit.", "literatură", Kind::domain},
      {"mec.", "mecanică", Kind::domain},
      {"opt.", "optică", Kind::domain},
      {"meteor.", "meteorologie", Kind::domain},
      {"antrop.", "antropologie", Kind::domain},
      {"arheol.", "arheologie", Kind::domain},
      {"numism.", "numismatică", Kind::domain},
      {"herald.", "heraldică", Kind::domain},
      {"vân.", "vânătoare", Kind::domain},
      {"pesc.", "pescuit", Kind::domain},
      {"apic.", "apicultură", Kind::domain},
      {"viticult.", "viticultură", Kind::domain},
      // Languages of origin, in the etymology at the end of an entry.
      {"lat.", "latină", Kind::language},
      {"lat. pop.", "latină populară", Kind::language},
      {"lat. med.", "latină medievală", Kind::language},
      {"lat. sc.", "latină științifică", Kind::language},
      {"fr.", "franceză", Kind::language},
      {"germ.", "germană", Kind::language},
      {"it.", "italiană", Kind::language},
      {"ngr.", "neogreacă", Kind::language},
      {"gr.", "greacă", Kind::language},
      {"tc.", "turcă", Kind::language},
      {"sl.", "slavă", Kind::language},
      {"magh.", "maghiară", Kind::language},
      {"rus.", "rusă", Kind::language},
      {"engl.", "engleză", Kind::language},
      {"bg.", "bulgară", Kind::language},
      {"sb.", "sârbă", Kind::language},
      {"ucr.", "ucraineană", Kind::language},
      {"ceh.", "cehă", Kind::language},
      {"sp.", "spaniolă", Kind::language},
      {"port.", "portugheză", Kind::language},
      {"alb.", "albaneză", Kind::language},
      {"ebr.", "ebraică", Kind::language},
      {"ar.", "arabă", Kind::language},
      {"pers.", "persană", Kind::language},
      {"săs.", "dialectul săsesc", Kind::language},
      // The structure of an entry.
      {"Expr.", "expresie", Kind::structure},
      {"Loc. adv.", "locuțiune adverbială", Kind::structure},
      {"Loc. adj.", "locuțiune adjectivală", Kind::structure},
      {"Loc. vb.", "locuțiune verbală", Kind::structure},
      {"P. ext.", "prin extensiune", Kind::structure},
      {"P. anal.", "prin analogie", Kind::structure},
      {"Spec.", "special", Kind::structure},
      {"Fig.", "figurat", Kind::structure},
      {"Compar.", "comparativ", Kind::structure},
      {"Cf.", "confer", Kind::structure},
      {"V.", "vezi", Kind::structure},
      {"Var.", "variantă", Kind::structure},
      {"Sin.", "sinonim", Kind::structure},
      {"Ant.", "antonim", Kind::structure},
      {"Abr.", "abreviere", Kind::structure},
      {"Pr.:", "pronunțat", Kind::structure},
      {"Et. nec.", "etimologie necunoscută", Kind::structure},
      {"Prov.", "proverb", Kind::structure},
      {"Cu sens colectiv", "cu sens colectiv", Kind::structure},
      {"Accentuat și:", "accentuat și", Kind::structure},
      {"Scris și:", "scris și", Kind::structure},
      {"Formă gramaticală:", "formă gramaticală", Kind::structure},
  };
  return catalogue;
}

std::vector<GeneratedSource> make_sources(SeededRandom random) {
  const auto& catalogue = abbreviation_catalogue();
  std::vector<GeneratedSource> sources;
  sources.reserve(kSourceTitles.size());
  int32_t id = 1;
  for (const SourceTitle& title : kSourceTitles) {
    GeneratedSource source;
    source.id = id++;
    source.shortname = title.shortname;
    source.name = title.name;
    source.weight = title.weight;
    // Large sources list nearly the whole catalogue; small ones a part of it.
    const double listed_share = title.weight >= 5 ? 0.97 : 0.6 + 0.3 * random.unit();
    for (const CatalogueAbbreviation& entry : catalogue) {
      if (!random.chance(listed_share)) continue;
      std::string description = entry.description;
      // Some sources word a description their own way.
      if (random.chance(0.08)) description = "(" + description + ")";
      source.abbreviations.push_back({entry.abbrev, std::move(description)});
    }
    sources.push_back(std::move(source));
  }
  return sources;
}

}  // namespace orzu::realistic
