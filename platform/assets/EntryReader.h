#pragma once
// A place in a content document (an entry, one of its members, an element of a list) and the
// checked reads every content loader makes there. A problem goes to the loader's list as
// "file:line: message (at /json/pointer)"; a read that fails leaves its output as it was, so the
// loader's default stands, and the loader decides from the problem count whether the entry is kept.
//
// Loaders put a bad value in one of two voices, kept by the reader they make: the platform's files
// say what they expected ("expected a number"), the game's content files name the field
// ("\"health\" must be a whole number").
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/LocatedJson.h"
#include "platform/core/Vec.h"

namespace dh {

class EntryReader {
public:
    using Pointer = nlohmann::json::json_pointer;

    enum class Voice { Expected, FieldMustBe };
    // An absent member that is required is a problem ("missing field"); an optional one leaves
    // the default.
    enum class Need { Optional, Required };
    enum class ColourForm { Hex, HexOrList };

    // The values a number may take. A value outside `Between` is reported with the bounds;
    // `AtLeast` stops at a million, past anything content means, and only says "out of range".
    struct Range {
        float low = -std::numeric_limits<float>::max();
        float high = std::numeric_limits<float>::max();
        bool told = false;

        static constexpr Range Any() { return {}; }
        static constexpr Range Between(float low, float high) { return {low, high, true}; }
        static constexpr Range AtLeast(float low) { return {low, 1000000, false}; }
    };

    // The root of `doc`. `problems` is the loader's list for this document.
    EntryReader(const LocatedJson& doc, std::vector<std::string>& problems, Voice voice);

    // A member or an element. A place that names nothing has a null value.
    EntryReader At(std::string_view key) const;
    EntryReader At(std::size_t index) const;

    const nlohmann::json& Value() const;
    int Line() const { return doc_->LineOf(path_); }
    // An object with that member.
    bool Has(std::string_view key) const;
    // The elements of a list; 0 for anything else.
    std::size_t Size() const;
    // How many problems the loader's list holds; compared before and after an entry, it tells
    // whether the entry was sound.
    std::size_t ProblemCount() const { return problems_->size(); }

    // Reports `message` against this place.
    void Bad(std::string_view message) const;
    // Reports that this value is not `what`: "expected <what>" or "\"<name>\" must be <what>".
    void NotA(std::string_view what) const;
    // False, with "expected an object", when this is no object; otherwise reports each member
    // whose name is not `allowed` as an unknown field.
    bool Members(std::initializer_list<std::string_view> allowed) const;
    // For a document that is one named list, { "<name>": [ ... ] }: that list, or nothing when the
    // root is not such an object. Other members of the root are unknown fields.
    std::optional<EntryReader> SoleList(std::string_view name) const;

    // The reads of the member `key` of this object. True when it was there and good, and then
    // stored in `out`.
    std::optional<EntryReader> Member(std::string_view key, Need need = Need::Optional) const;
    bool Number(std::string_view key, float& out, Range range = Range::Any(),
                Need need = Need::Optional) const;
    bool Integer(std::string_view key, int& out, Range range = Range::Any(),
                 Need need = Need::Optional) const;
    bool Flag(std::string_view key, bool& out, Need need = Need::Optional) const;
    bool Text(std::string_view key, std::string& out, Need need = Need::Optional) const;
    // "#rrggbb" or "#rrggbbaa"; with HexOrList also [r, g, b] or [r, g, b, a].
    bool Colour(std::string_view key, Color& out, ColourForm form = ColourForm::Hex,
                Need need = Need::Optional) const;
    // [a, b]; `what` is the form a problem names ("a pair of numbers", "[x, y]").
    bool NumberPair(std::string_view key, float& a, float& b, std::string_view what,
                    Need need = Need::Optional) const;
    // A list, of at least `least` elements; `what` is the form a problem names ("a list of keys").
    std::optional<EntryReader> List(std::string_view key, std::string_view what, std::size_t least = 0,
                                    Need need = Need::Optional) const;
    // A list of numbers, from `least` to `most` of them, or of texts, taken whole or not at all.
    bool Numbers(std::string_view key, std::vector<float>& out, std::string_view what, std::size_t least = 0,
                 std::size_t most = std::numeric_limits<std::size_t>::max()) const;
    bool Texts(std::string_view key, std::vector<std::string>& out, std::string_view what) const;

    // Calls `read(element, text)` for each element of this list that is a text, in order, and
    // reports each other one with `notText`.
    template <class Read>
    void EachText(std::string_view notText, Read read) const {
        for (std::size_t i = 0; i < Size(); ++i) {
            EntryReader element = At(i);
            if (element.Value().is_string())
                read(element, element.Value().get_ref<const std::string&>());
            else
                element.Bad(notText);
        }
    }

private:
    EntryReader(const EntryReader& parent, Pointer path, const nlohmann::json* value);

    const LocatedJson* doc_;
    std::vector<std::string>* problems_;
    Voice voice_;
    Pointer path_;
    const nlohmann::json* value_;  // null where the path names nothing
};

}  // namespace dh
