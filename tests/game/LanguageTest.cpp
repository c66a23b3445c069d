/*
 * Checks how a system language tag is turned into one of the label languages, by running
 * labelLanguage() over a table of tags that includes regional forms, other languages and tags that
 * name no language at all.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "labels/LabelLanguage.h"

namespace {

// A tag as the system gives it, and the label language it must lead to.
struct LanguageCase {
    const char* system;
    LabelLanguage expected;
};

// The quotes keep the empty tag visible in a failure message.
void PrintTo(const LanguageCase& c, std::ostream* os)
{
    *os << '"' << c.system << '"';
}

class LanguageRule : public testing::TestWithParam<LanguageCase> {};

} // namespace

TEST_P(LanguageRule, BaseLanguageDecidesElseEnglish)
{
    EXPECT_EQ(labelLanguage(GetParam().system), GetParam().expected) << '"' << GetParam().system << '"';
}

// Only the part before the first `-` or `_` counts, in either case: "de_AT.UTF-8" is read as "de".
// That part must match whole, so "rus" is not "ru" and falls to English, as do "C", the empty tag
// and close relatives such as "uk" or "gl".
INSTANTIATE_TEST_SUITE_P(
    Language, LanguageRule,
    testing::Values(LanguageCase{"ru", LabelLanguage::Russian}, LanguageCase{"ru-RU", LabelLanguage::Russian},
                    LanguageCase{"RU", LabelLanguage::Russian}, LanguageCase{"es", LabelLanguage::Spanish},
                    LanguageCase{"es-419", LabelLanguage::Spanish}, LanguageCase{"pt", LabelLanguage::Portuguese},
                    LanguageCase{"pt-BR", LabelLanguage::Portuguese}, LanguageCase{"pt_PT", LabelLanguage::Portuguese},
                    LanguageCase{"fr-CA", LabelLanguage::French}, LanguageCase{"it", LabelLanguage::Italian},
                    LanguageCase{"de", LabelLanguage::German}, LanguageCase{"de_AT.UTF-8", LabelLanguage::German},
                    LanguageCase{"en", LabelLanguage::English}, LanguageCase{"en-GB", LabelLanguage::English},
                    LanguageCase{"uk", LabelLanguage::English}, LanguageCase{"be", LabelLanguage::English},
                    LanguageCase{"ca", LabelLanguage::English}, LanguageCase{"gl", LabelLanguage::English},
                    LanguageCase{"zh-Hans", LabelLanguage::English}, LanguageCase{"", LabelLanguage::English},
                    LanguageCase{"C", LabelLanguage::English}, LanguageCase{"rus", LabelLanguage::English}));
