#pragma once
// A JSON document read from a content file together with the line of every value in it, so that
// a loader can name the file and line of a bad entry. Parse errors carry their line too. Every
// content loader reads it through an EntryReader.
//
// The lines are kept in a tree beside the document, one node per value holding its key (or
// index) once, so memory grows with the text and never with the depth times the size. Nesting
// deeper than kMaxDepth is refused as malformed: no content needs more, and a deeper file is a
// damaged one.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace dh {

class LocatedJson {
public:
    static constexpr int kMaxDepth = 64;

    // False on malformed text; Error() then says "file:line: message".
    bool Parse(std::string_view text, std::string fileName);

    const nlohmann::json& Root() const { return root_; }
    const std::string& Error() const { return error_; }
    const std::string& FileName() const { return fileName_; }

    // The line on which the value at `pointer` starts (for an object member, the line of its
    // key); the nearest enclosing value's line when the pointer names nothing in the document.
    int LineOf(const nlohmann::json::json_pointer& pointer) const;
    // "file:line: message (at /json/pointer)".
    std::string Where(const nlohmann::json::json_pointer& pointer, std::string_view message) const;

private:
    nlohmann::json root_;
    // Node 0 is the root; a value's node is found from its parent's node and its key (an array
    // element's key is its index in decimal, as a JSON pointer writes it).
    std::vector<int> lines_;
    std::map<std::pair<int, std::string>, int, std::less<>> children_;
    std::string fileName_;
    std::string error_;
};

}  // namespace dh
