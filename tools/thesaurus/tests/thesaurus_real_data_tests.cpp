#include <gtest/gtest.h>
TEST(ThesaurusRealData, Placeholder) {}
