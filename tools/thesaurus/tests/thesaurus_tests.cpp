#include <gtest/gtest.h>
TEST(Thesaurus, Placeholder) {}
