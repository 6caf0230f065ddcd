/*
 * Checks how a language name is found, first from the process's locale variables and then from a
 * code or name given as text. The fixture takes the variables over for the length of a test, and
 * each table row sets up one environment before asking for the language. The environment is shared
 * by the whole process, so the tests rely on the save, clear and restore steps running in that
 * order.
 */
#include "platform/system/DeviceLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

namespace dh {
namespace {

// Sets the locale variables for one test and puts the old values back afterwards.
class LocaleEnvironment : public ::testing::Test {
protected:
    // Listed from strongest to weakest, the order the first table expects: LANGUAGE beats LC_ALL,
    // which beats LC_MESSAGES, which beats LANG. A variable missing here would be neither cleared
    // nor restored.
    static constexpr const char* kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // The text is copied before unsetenv, which may invalidate the pointer getenv
            // returned. nullopt records a variable that was not set, as distinct from one set to
            // an empty string.
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    // Clears the variables first so that nothing from the previous row leaks in; the row with no
    // variables depends on this.
    void Set(std::map<std::string, std::string> values) {
        for (const char* name : kVariables)
            unsetenv(name);
        for (const auto& [name, value] : values)
            setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(LocaleEnvironment, TheFirstUsableVariableInOrderWins) {
    struct Case {
        std::map<std::string, std::string> variables;
        const char* language;
    };
    // Empty values and the C and POSIX locales are passed over, not taken as an answer. In
    // ":C:ja_JP" the empty entry and C are skipped, which leaves Japanese. "None" means nothing
    // usable was found, while "Unknown" means a usable code matched no language.
    for (const Case& c : {
             Case{{{"LANG", "ru_RU.UTF-8"}}, "Russian"},
             Case{{{"LANG", "ru_RU.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, "English"},
             Case{{{"LC_MESSAGES", "en_GB.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}}, "German"},
             Case{{{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "fr_FR"}}, "French"},
             Case{{{"LANGUAGE", "uk:ru:en"}, {"LANG", "en_US.UTF-8"}}, "Ukrainian"},
             Case{{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "pt_BR.UTF-8"}}, "Portuguese"},
             Case{{{"LC_ALL", "C"}, {"LANG", "ru_RU.UTF-8"}}, "Russian"},
             Case{{{"LC_ALL", "POSIX"}, {"LC_MESSAGES", "C.UTF-8"}, {"LANG", "es_ES"}}, "Spanish"},
             Case{{{"LANGUAGE", ":C:ja_JP"}}, "Japanese"},
             Case{{{"LANG", "C.UTF-8"}}, "None"},
             Case{{{"LANG", "POSIX"}, {"LANGUAGE", ""}}, "None"},
             Case{{}, "None"},
             Case{{{"LANG", "xx_YY.UTF-8"}}, "Unknown"},
         }) {
        Set(c.variables);
        std::string shown;
        for (const auto& [name, value] : c.variables)
            shown += name + "=" + value + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(DeviceLanguage::FromEnvironment(), c.language);
    }
}

TEST(DeviceLanguage, CodesAndNamesFromTheCommandLine) {
    struct Case {
        const char* code;
        const char* language;
    };
    // Case, region, encoding and modifier do not matter, so "RU" and "ru_RU" style codes agree and
    // "sr_RS@latin" is Serbian. Three-letter codes and full names work too, but a lone "e" must
    // not match English.
    for (Case c :
         {Case{"en", "English"}, Case{"ru", "Russian"}, Case{"RU", "Russian"}, Case{"ru-RU", "Russian"},
          Case{"en_US.UTF-8", "English"}, Case{"sr_RS@latin", "Serbian"}, Case{"zh_TW", "Chinese"},
          Case{"eng", "English"}, Case{"rus", "Russian"}, Case{"English", "English"},
          Case{"russian", "Russian"}, Case{"", "None"}, Case{"C.UTF-8", "None"}, Case{"POSIX", "None"},
          Case{"klingon", "Unknown"}, Case{"e", "Unknown"}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(DeviceLanguage::FromCode(c.code), c.language);
    }
}

}  // namespace
}  // namespace dh
