/*
 * Turns a parsed JSON document into typed values, and whatever is wrong with it into located
 * messages. A reader is a cursor: a path, a pointer to the value there, and the document and
 * problem list, which it hands on to the readers made from it. At moves the cursor and never
 * fails; typed reads go through Member, which settles presence, then check the JSON kind before
 * they convert and store. Complaints end in Bad. The document and the list must outlive the
 * readers, and parsing the document again leaves their value pointers dangling.
 */
#include "platform/assets/EntryReader.h"

#include <algorithm>
#include <climits>
#include <sstream>
#include <type_traits>

namespace dh {

namespace {

using nlohmann::json;

// Value() returns a reference, so an absent place needs a null that outlives the call; as JSON
// null it fails the kind checks made on it.
const json kNothing;

// The parser refuses what overflows a double; what overflows a float stops at its largest.
float ToFloat(const json& v) {
    // Converting a double beyond float's range is undefined, so the clamp comes first: 1e300
    // becomes about 3.4e38, which Range::Any then accepts.
    constexpr double kMost = std::numeric_limits<float>::max();
    return float(std::clamp(v.get<double>(), -kMost, kMost));
}

// The array test matters because iterating an object would walk its member values. An empty list
// passes.
bool AllOf(const json& list, bool (*isOne)(const json&)) {
    return list.is_array() && std::all_of(list.begin(), list.end(), isOne);
}

// Flags and texts: a member of one JSON kind, taken as it is.
template <class T>
bool ReadPlain(const std::optional<EntryReader>& member, T& out, std::string_view what) {
    if (!member)
        return false;
    const json& v = member->Value();
    // The kind is checked before get, which throws on a mismatch; that keeps a bad entry a
    // reported problem instead of an exception.
    if (!(std::is_same_v<T, bool> ? v.is_boolean() : v.is_string())) {
        member->NotA(what);
        return false;
    }
    out = v.get<T>();
    return true;
}

bool NumbersIn(const json& list, std::size_t least, std::size_t most) {
    return list.size() >= least && list.size() <= most &&
           AllOf(list, [](const json& e) { return e.is_number(); });
}

}  // namespace

EntryReader::EntryReader(const LocatedJson& doc, std::vector<std::string>& problems, Voice voice)
    : doc_(&doc), problems_(&problems), voice_(voice), value_(&doc.Root()) {}

// The path is kept even when `value` is null, so a complaint about an absent place can still be
// located.
EntryReader::EntryReader(const EntryReader& parent, Pointer path, const json* value)
    : doc_(parent.doc_),
      problems_(parent.problems_),
      voice_(parent.voice_),
      path_(std::move(path)),
      value_(value) {}

EntryReader EntryReader::At(std::string_view key) const {
    const json* member = nullptr;
    if (value_ && value_->is_object()) {
        auto it = value_->find(key);
        if (it != value_->end())
            member = &*it;
    }
    // A missing key gives a reader with a null value, so lookups can be chained without a test at
    // each step.
    return EntryReader(*this, path_ / std::string(key), member);
}

EntryReader EntryReader::At(std::size_t index) const {
    const json* element =
        value_ && value_->is_array() && index < value_->size() ? &(*value_)[index] : nullptr;
    return EntryReader(*this, path_ / index, element);
}

const json& EntryReader::Value() const {
    return value_ ? *value_ : kNothing;
}

bool EntryReader::Has(std::string_view key) const {
    return value_ && value_->is_object() && value_->contains(key);
}

std::size_t EntryReader::Size() const {
    return value_ && value_->is_array() ? value_->size() : 0;
}

// Const because only the loader's list changes, not the reader.
void EntryReader::Bad(std::string_view message) const {
    problems_->push_back(doc_->Where(path_, message));
}

void EntryReader::NotA(std::string_view what) const {
    std::string message;
    // The root has no name to quote, and back() throws on an empty pointer. For a list element the
    // name is its index, as in "2" must be a text.
    if (voice_ == Voice::Expected || path_.empty())
        message = "expected ";
    else
        message = std::string("\"") + path_.back() + "\" must be ";
    message.append(what);
    Bad(message);
}

// Unknown fields do not make the result false; they show only in the problem count.
bool EntryReader::Members(std::initializer_list<std::string_view> allowed) const {
    if (!Value().is_object()) {
        Bad("expected an object");
        return false;
    }
    for (auto it = value_->begin(); it != value_->end(); ++it) {
        // The complaint is made at the unknown member, so it carries that member's own line.
        if (std::find(allowed.begin(), allowed.end(), std::string_view(it.key())) == allowed.end())
            At(it.key()).Bad(std::string("unknown field \"") + it.key() + "\"");
    }
    return true;
}

std::optional<EntryReader> EntryReader::SoleList(std::string_view name) const {
    EntryReader list = At(name);
    // A root that is no object ends here too, since At then finds nothing. The complaint goes to
    // this place, not to the list that may not exist.
    if (!list.Value().is_array()) {
        Bad(std::string("expected an object with a list \"").append(name) + "\"");
        return std::nullopt;
    }
    Members({name});
    return list;
}

std::optional<EntryReader> EntryReader::Member(std::string_view key, Need need) const {
    EntryReader member = At(key);
    // Tests the pointer, not the value: a member written as null counts as present and is then
    // refused by the typed read for its kind.
    if (member.value_)
        return member;
    // Reported on the enclosing object, because an absent member has no line of its own.
    if (need == Need::Required)
        Bad(std::string("missing field \"").append(key) + "\"");
    return std::nullopt;
}

bool EntryReader::Number(std::string_view key, float& out, Range range, Need need) const {
    auto member = Member(key, need);
    if (!member)
        return false;
    if (!member->Value().is_number()) {
        member->NotA("a number");
        return false;
    }
    float f = ToFloat(member->Value());
    // Both bounds are allowed. The comparison is made after rounding to float, so with Between(0,
    // 1) the text 1.00000001 becomes 1 and passes.
    if (f < range.low || f > range.high) {
        if (range.told) {
            std::ostringstream message;
            message << key << " must lie between " << range.low << " and " << range.high;
            member->Bad(message.str());
        } else {
            member->Bad(std::string("\"").append(key) + "\" is out of range");
        }
        return false;
    }
    out = f;
    return true;
}

bool EntryReader::Integer(std::string_view key, int& out, Range range, Need need) const {
    auto member = Member(key, need);
    if (!member)
        return false;
    const json& v = member->Value();
    std::string what = "a whole number";
    // The bounds are converted to int only when they are told; the default ones lie far outside
    // int, where the conversion is undefined.
    if (range.told)
        what += " from " + std::to_string(int(range.low)) + " to " + std::to_string(int(range.high));
    // Goes by how the number is written: 3 passes, while 3.0 is parsed as a float and refused.
    if (!v.is_number_integer()) {
        member->NotA(what);
        return false;
    }
    double n = v.get<double>();
    // Compared as double, before narrowing, and held to int's limits whatever the range says. With
    // the default range 3000000000 exceeds 2147483647 and is refused instead of wrapping.
    if (n < std::max<double>(range.low, INT_MIN) || n > std::min<double>(range.high, INT_MAX)) {
        if (range.told)
            member->NotA(what);
        else
            member->Bad(std::string("\"").append(key) + "\" is out of range");
        return false;
    }
    out = int(v.get<long long>());
    return true;
}

bool EntryReader::Flag(std::string_view key, bool& out, Need need) const {
    return ReadPlain(Member(key, need), out, "true or false");
}

bool EntryReader::Text(std::string_view key, std::string& out, Need need) const {
    return ReadPlain(Member(key, need), out, "a text");
}

bool EntryReader::Colour(std::string_view key, Color& out, ColourForm form, Need need) const {
    auto member = Member(key, need);
    if (!member)
        return false;
    const json& v = member->Value();
    // A text that is no colour falls through to a complaint, since NumbersIn refuses anything but
    // a list.
    if (v.is_string() && Color::FromHex(v.get_ref<const std::string&>().c_str(), out))
        return true;
    if (form == ColourForm::Hex) {
        member->NotA("\"#rrggbb\" or \"#rrggbbaa\"");
        return false;
    }
    if (NumbersIn(v, 3, 4)) {
        // Three numbers mean opaque: [1, 0, 0] is stored with alpha 1.
        out = {ToFloat(v[0]), ToFloat(v[1]), ToFloat(v[2]), v.size() == 4 ? ToFloat(v[3]) : 1.0f};
        return true;
    }
    member->NotA("a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
    return false;
}

bool EntryReader::NumberPair(std::string_view key, float& a, float& b, std::string_view what,
                             Need need) const {
    auto member = Member(key, need);
    if (!member)
        return false;
    const json& v = member->Value();
    // Both elements are checked before either output is written, so a bad pair never changes just
    // one of them.
    if (!NumbersIn(v, 2, 2)) {
        member->NotA(what);
        return false;
    }
    a = ToFloat(v[0]);
    b = ToFloat(v[1]);
    return true;
}

std::optional<EntryReader> EntryReader::List(std::string_view key, std::string_view what, std::size_t least,
                                             Need need) const {
    auto member = Member(key, need);
    // An absent member passes through as nullopt, as a bad one does; ProblemCount tells a caller
    // which it was.
    if (member && (!member->Value().is_array() || member->Size() < least)) {
        member->NotA(what);
        return std::nullopt;
    }
    return member;
}

bool EntryReader::Numbers(std::string_view key, std::vector<float>& out, std::string_view what,
                          std::size_t least, std::size_t most) const {
    auto member = Member(key);
    if (!member)
        return false;
    if (!NumbersIn(member->Value(), least, most)) {
        member->NotA(what);
        return false;
    }
    // Reached only once the whole list has passed, so no partial list is stored. Elements are
    // added after whatever `out` already holds.
    for (const json& e : member->Value())
        out.push_back(ToFloat(e));
    return true;
}

bool EntryReader::Texts(std::string_view key, std::vector<std::string>& out, std::string_view what) const {
    auto member = Member(key);
    if (!member)
        return false;
    if (!AllOf(member->Value(), [](const json& e) { return e.is_string(); })) {
        member->NotA(what);
        return false;
    }
    // Appends as Numbers does; an empty list adds nothing and still returns true.
    for (const json& e : member->Value())
        out.push_back(e.get<std::string>());
    return true;
}

}  // namespace dh
