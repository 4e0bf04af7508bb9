// StopWordList and is_stop_word: the words the search inside definitions
// leaves out.
//
// StopWordList is the constant list of 117 entries, each between single
// blanks (a blank at the start, one between neighbours, one at the end). Its
// entries for s and t with a mark below are written with the cedilla letters
// ş and ţ, while every query reaches the search in the comma-below form;
// is_stop_word therefore compares both sides in the comma-below form, so that
// 'și' is a stop word like "şi". Apart from that the test is byte for byte:
// a word is a stop word when " " + word + " " occurs in the list, which for a
// word without blanks means equality with one entry, case included.
// Pure, safe on any thread; accepts any bytes.
#pragma once

#include <string_view>

namespace orzu {

inline constexpr std::string_view kStopWordList =
    " a ă â b c d e f g h i î j k l m n o p q r s ş t ţ u v w x y z al ca că care cf tovan cu cuv "
    "de der despre din elem este etc expr ext face fi ge gener gi îi ii iii imperf intr-o intr-un "
    "iv la lat mai me megl mf mr orig pe pentru pr prep prin ruşdavel rusdavel refl sau sb se sg "
    "sil sl sp suf să sa un unei unui vb xix în in înv inv şarvonit sarvonit şi si ste liv spec "
    "ească easca concr ător ator scr xviii iesc riu depr num xvii turi perf xvi ";

bool is_stop_word(std::string_view word);

}  // namespace orzu
