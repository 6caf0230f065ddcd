/*
 * Parses JSON text while noting the line of each value, then answers where a JSON pointer lies.
 * Parse feeds the JSON library's event parser through a CountingIterator, which writes its offset
 * into a counter shared with LineRecorder. The recorder gets the parser's events, builds the tree
 * and reads the counter to place each event on a line. LineOf and Where later look up the
 * resulting map, so they are useful only after Parse.
 */
#include "platform/assets/LocatedJson.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace dh {

namespace {

using nlohmann::json;

// Hands the parser one character at a time and remembers how far it has read, so that each
// parse event can be placed on a line.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, std::size_t* consumed, const char* base)
        : at_(at), consumed_(consumed), base_(base) {}
    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        // The offset is computed from the base instead of being added up, and written through a
        // pointer, so copies of the iterator made by the parser report to one counter and count
        // nothing twice.
        ++at_;
        *consumed_ = std::size_t(at_ - base_);
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    // Only the position is compared, which is how the parser recognises the end iterator.
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

private:
    const char* at_;
    std::size_t* consumed_;
    const char* base_;
};

// Builds the document and records the line of every value under its JSON pointer.
class LineRecorder {
public:
    // Lists the offset at which each line starts, in rising order, for the binary search in
    // LineAt. "a\nb" gives 0 and 2.
    LineRecorder(std::string_view text, const std::size_t* consumed, json& root,
                 std::map<std::string, int>& lines)
        : text_(text), consumed_(consumed), root_(root), lines_(lines) {
        lineStarts_.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n')
                lineStarts_.push_back(i + 1);
        }
    }

    // These handlers have the names and signatures the parser's event interface requires.
    // Returning false stops the parse.
    bool null() { return Put(nullptr); }
    bool boolean(bool v) { return Put(v); }
    bool number_integer(json::number_integer_t v) { return Put(v); }
    bool number_unsigned(json::number_unsigned_t v) { return Put(v); }
    bool number_float(json::number_float_t v, const json::string_t&) { return Put(v); }
    bool string(json::string_t& v) { return Put(v); }
    bool binary(json::binary_t& v) { return Put(json::binary(v)); }
    bool start_object(std::size_t) { return Open(json::object()); }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(json::array()); }
    bool end_array() { return Close(); }
    bool key(json::string_t& k) {
        Frame& top = frames_.back();
        // A name given twice would silently drop the first value: refused like a broken file.
        if (top.value->contains(k)) {
            // The line is that of the second occurrence. Stopping here raises no parse_error, so
            // the message has to be set by hand.
            errorLine = LineHere();
            errorMessage = "\"" + k + "\" is given twice in one object";
            return false;
        }
        top.key = k;
        // An object member is placed on its key's line, even if its value begins further down.
        // Place therefore records no line for members.
        lines_[(top.pointer / k).to_string()] = LineHere();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        // The position counts characters read, so the last one read is at position - 1. Zero is
        // kept as it is, since subtracting would wrap.
        errorLine = LineAt(position > 0 ? position - 1 : 0);
        errorMessage = e.what();
        return false;
    }

    int errorLine = 0;
    std::string errorMessage;

private:
    // One container still open. The pointer to it stays good because a parent gains its next
    // element only after this one is closed, so an array that reallocates moves no open container.
    struct Frame {
        json* value;
        json::json_pointer pointer;
        bool array;
        std::size_t index = 0;
        std::string key;
    };

    int LineAt(std::size_t offset) const {
        auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
        return int(it - lineStarts_.begin());
    }
    // The line of the last character the parser took in, leaving out the look-ahead that ends a
    // number.
    int LineHere() const {
        std::size_t end = std::min(*consumed_, text_.size());
        // Opening brackets and quotes are not skipped, so a container or a text stops at its own
        // last character, while in "7]" the scan steps back to the 7.
        while (end > 0 && (text_[end - 1] == ' ' || text_[end - 1] == '\t' || text_[end - 1] == '\n' ||
                           text_[end - 1] == '\r' || text_[end - 1] == ',' || text_[end - 1] == ']' ||
                           text_[end - 1] == '}')) {
            --end;
        }
        return LineAt(end > 0 ? end - 1 : 0);
    }

    // Places a value; returns where it now lives and its pointer.
    json* Place(json value, json::json_pointer& pointer) {
        // No open container means this is the root, whose pointer text is empty.
        if (frames_.empty()) {
            root_ = std::move(value);
            pointer = json::json_pointer();
            lines_[""] = LineHere();
            return &root_;
        }
        Frame& top = frames_.back();
        if (top.array) {
            // The index is taken before it is raised, so the first element gets /0, matching its
            // place in the array.
            pointer = top.pointer / top.index++;
            lines_[pointer.to_string()] = LineHere();
            top.value->push_back(std::move(value));
            return &top.value->back();
        }
        pointer = top.pointer / top.key;
        json& slot = (*top.value)[top.key];
        slot = std::move(value);
        return &slot;
    }
    bool Put(json value) {
        json::json_pointer pointer;
        Place(std::move(value), pointer);
        return true;
    }
    bool Open(json container) {
        // Asked before the move, which leaves `container` without its kind.
        bool array = container.is_array();
        json::json_pointer pointer;
        json* at = Place(std::move(container), pointer);
        // Pushed after Place, so the container itself is stored in its parent and later events go
        // into it.
        frames_.push_back({at, pointer, array, 0, {}});
        return true;
    }
    bool Close() {
        frames_.pop_back();
        return true;
    }

    std::string_view text_;
    const std::size_t* consumed_;
    json& root_;
    std::map<std::string, int>& lines_;
    std::vector<std::size_t> lineStarts_;
    std::vector<Frame> frames_;
};

}  // namespace

// Replaces whatever was parsed before, so references into the old tree must no longer be used.
bool LocatedJson::Parse(std::string_view text, std::string fileName) {
    fileName_ = std::move(fileName);
    root_ = nullptr;
    lines_.clear();
    error_.clear();
    std::size_t consumed = 0;
    LineRecorder recorder(text, &consumed, root_, lines_);
    CountingIterator first(text.data(), &consumed, text.data());
    CountingIterator last(text.data() + text.size(), &consumed, text.data());
    // The parser also refuses anything but white space after the root value.
    bool ok = json::sax_parse(first, last, &recorder);
    if (!ok) {
        error_ = fileName_ + ":" + std::to_string(recorder.errorLine) + ": malformed JSON: " +
                 (recorder.errorMessage.empty() ? std::string("parsing stopped") : recorder.errorMessage);
        // A failed parse leaves a null root instead of a half-built tree.
        root_ = nullptr;
    }
    return ok;
}

int LocatedJson::LineOf(const nlohmann::json::json_pointer& pointer) const {
    nlohmann::json::json_pointer at = pointer;
    while (true) {
        auto it = lines_.find(at.to_string());
        if (it != lines_.end())
            return it->second;
        if (at.empty())
            return 1;
        at = at.parent_pointer();
    }
}

std::string LocatedJson::Where(const nlohmann::json::json_pointer& pointer, std::string_view message) const {
    std::string out = fileName_ + ":" + std::to_string(LineOf(pointer)) + ": ";
    out.append(message);
    // The root's pointer text is empty, so it is shown as "/".
    out += " (at " + (pointer.empty() ? std::string("/") : pointer.to_string()) + ")";
    return out;
}

}  // namespace dh
