/*
 * Parses JSON text through nlohmann's SAX interface and notes the line of each value on the way.
 * The parser pulls characters through an iterator that keeps a shared count of how far it has
 * read; at each key and value the recorder turns that count into a line, builds the document and
 * adds a node to the line tree. LineOf later walks that tree by the tokens of a JSON pointer, so
 * Parse has to come first. A failed parse leaves a message with a line and a null document, never
 * half of one.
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
        ++at_;
        *consumed_ = std::size_t(at_ - base_);
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

private:
    const char* at_;
    // Every copy writes to the one counter in Parse, so the count holds however the parser copies
    // its iterators.
    std::size_t* consumed_;
    const char* base_;
};

// Builds the document and records the line of every value in the tree of lines.
class LineRecorder {
public:
    LineRecorder(std::string_view text, const std::size_t* consumed, json& root, std::vector<int>& lines,
                 std::map<std::pair<int, std::string>, int, std::less<>>& children)
        : text_(text), consumed_(consumed), root_(root), lines_(lines), children_(children) {
        // Offsets at which lines begin, in rising order as the search in LineAt needs: "a\nb\n"
        // gives 0, 2 and 4.
        lineStarts_.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n')
                lineStarts_.push_back(i + 1);
        }
    }

    bool null() { return Put(nullptr); }
    bool boolean(bool v) { return Put(v); }
    bool number_integer(json::number_integer_t v) { return Put(v); }
    bool number_unsigned(json::number_unsigned_t v) { return Put(v); }
    bool number_float(json::number_float_t v, const json::string_t&) { return Put(v); }
    bool string(json::string_t& v) { return Put(v); }
    // JSON text never yields binary data, but the SAX interface requires the handler.
    bool binary(json::binary_t& v) { return Put(json::binary(v)); }
    bool start_object(std::size_t) { return Open(json::object()); }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(json::array()); }
    bool end_array() { return Close(); }
    bool key(json::string_t& k) {
        Frame& top = frames_.back();
        // A name given twice would silently drop the first value: refused like a broken file.
        if (top.value->contains(k)) {
            errorLine = LineHere();
            errorMessage = "\"" + k + "\" is given twice in one object";
            return false;
        }
        // The key and its line wait here until the value arrives, which may be on a later line.
        top.key = k;
        top.keyLine = LineHere();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        // The parser counts the characters read, so the last one is at position - 1; the test for
        // 0 keeps the unsigned subtraction from wrapping round.
        errorLine = LineAt(position > 0 ? position - 1 : 0);
        errorMessage = e.what();
        return false;
    }

    int errorLine = 0;
    std::string errorMessage;

private:
    struct Frame {
        // Stays valid while the frame is open: the parent array gains no element, and so cannot
        // move its storage, until this container is closed.
        json* value;
        int node;
        bool array;
        std::size_t index = 0;
        std::string key;
        int keyLine = 0;
    };

    int LineAt(std::size_t offset) const {
        auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
        return int(it - lineStarts_.begin());
    }
    // The line of the last character the parser took in, leaving out the look-ahead that ends a
    // number.
    int LineHere() const {
        std::size_t end = std::min(*consumed_, text_.size());
        // In `[7, 8]` the parser has read the comma when it reports 7, so `end` steps back from 3
        // to 2 and offset 1, the 7 itself, is looked up.
        while (end > 0 && (text_[end - 1] == ' ' || text_[end - 1] == '\t' || text_[end - 1] == '\n' ||
                           text_[end - 1] == '\r' || text_[end - 1] == ',' || text_[end - 1] == ']' ||
                           text_[end - 1] == '}')) {
            --end;
        }
        return LineAt(end > 0 ? end - 1 : 0);
    }

    int NewNode(int parent, std::string key, int line) {
        // A node's number is its index in lines_, so the root, placed first, gets 0, where LineOf
        // starts.
        int node = int(lines_.size());
        lines_.push_back(line);
        if (parent >= 0)
            children_.emplace(std::make_pair(parent, std::move(key)), node);
        return node;
    }

    // Places a value; returns where it now lives and its node.
    json* Place(json value, int& node) {
        if (frames_.empty()) {
            root_ = std::move(value);
            node = NewNode(-1, {}, LineHere());
            return &root_;
        }
        Frame& top = frames_.back();
        if (top.array) {
            node = NewNode(top.node, std::to_string(top.index++), LineHere());
            top.value->push_back(std::move(value));
            return &top.value->back();
        }
        // An object member's line is its key's.
        node = NewNode(top.node, top.key, top.keyLine);
        json& slot = (*top.value)[top.key];
        slot = std::move(value);
        return &slot;
    }
    bool Put(json value) {
        int node = 0;
        Place(std::move(value), node);
        return true;
    }
    bool Open(json container) {
        // With 64 containers open a 65th is refused, and returning false ends the parse.
        if (int(frames_.size()) >= LocatedJson::kMaxDepth) {
            errorLine = LineHere();
            errorMessage = "nested deeper than " + std::to_string(LocatedJson::kMaxDepth) + " levels";
            return false;
        }
        // Read before the move below, which leaves `container` null. The new frame is pushed only
        // after Place, which takes the last frame as the parent.
        bool array = container.is_array();
        int node = 0;
        json* at = Place(std::move(container), node);
        frames_.push_back({at, node, array, 0, {}, 0});
        return true;
    }
    bool Close() {
        frames_.pop_back();
        return true;
    }

    std::string_view text_;
    const std::size_t* consumed_;
    json& root_;
    std::vector<int>& lines_;
    std::map<std::pair<int, std::string>, int, std::less<>>& children_;
    std::vector<std::size_t> lineStarts_;
    std::vector<Frame> frames_;
};

}  // namespace

bool LocatedJson::Parse(std::string_view text, std::string fileName) {
    fileName_ = std::move(fileName);
    root_ = nullptr;
    lines_.clear();
    children_.clear();
    error_.clear();
    std::size_t consumed = 0;
    LineRecorder recorder(text, &consumed, root_, lines_, children_);
    CountingIterator first(text.data(), &consumed, text.data());
    CountingIterator last(text.data() + text.size(), &consumed, text.data());
    bool ok = json::sax_parse(first, last, &recorder);
    if (!ok) {
        error_ = fileName_ + ":" + std::to_string(recorder.errorLine) + ": malformed JSON: " +
                 (recorder.errorMessage.empty() ? std::string("parsing stopped") : recorder.errorMessage);
        // Drops what was built before the failure; with no lines left, LineOf answers 1 for any
        // pointer.
        root_ = nullptr;
        lines_.clear();
        children_.clear();
    }
    return ok;
}

int LocatedJson::LineOf(const nlohmann::json::json_pointer& pointer) const {
    if (lines_.empty())
        return 1;
    // Down the tree as far as the pointer's tokens lead; the last node reached is the nearest
    // enclosing value. Tokens come from the pointer's text, split at "/" and unescaped.
    int node = 0;
    std::string text = pointer.to_string();
    for (std::size_t at = 0; at < text.size();) {
        std::size_t next = text.find('/', at + 1);
        std::string token =
            text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        // One pass from left to right, where ++i steps over the character just put in. "~01" thus
        // becomes "~1" and stays so; scanning it again would wrongly turn it into "/".
        for (std::size_t i = 0; (i = token.find('~', i)) != std::string::npos; ++i)
            token.replace(i, 2, token.compare(i, 2, "~1") == 0 ? "/" : "~");
        auto it = children_.find(std::make_pair(node, token));
        // An unknown token ends the walk: for "/a/5" where "a" has two elements, the answer is the
        // line of "a".
        if (it == children_.end())
            break;
        node = it->second;
        at = next == std::string::npos ? text.size() : next;
    }
    return lines_[std::size_t(node)];
}

std::string LocatedJson::Where(const nlohmann::json::json_pointer& pointer, std::string_view message) const {
    std::string out = fileName_ + ":" + std::to_string(LineOf(pointer)) + ": ";
    out.append(message);
    // The root's pointer is an empty text, so it is shown as "/".
    out += " (at " + (pointer.empty() ? std::string("/") : pointer.to_string()) + ")";
    return out;
}

}  // namespace dh
