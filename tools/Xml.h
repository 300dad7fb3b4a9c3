#pragma once
// A small reader and writer for the XML the kit exchanges with the Tiled map editor
// (TMX maps and TSX tilesets): elements, attributes and text. No namespaces, no DTDs;
// a document type declaration is skipped, so no entity it declares is ever expanded
// (only the five predefined ones and character references are), and a file from
// anyone cannot expand into gigabytes. Nesting and the number of elements are capped.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tools::xml {

// One element with its attributes (in file order), children and text content.
struct Element {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Attributes;
    std::vector<std::unique_ptr<Element>> Children;
    std::string Text; // the character data directly inside, entities resolved
    int Line = 0;     // where the start tag begins, for messages

    // The attribute's value, or nullptr when the element has none of that name.
    const std::string* Find(const std::string& attribute) const;
    std::string Get(const std::string& attribute, const std::string& def = "") const;
    // The first child of that name, or nullptr.
    const Element* Child(const std::string& name) const;
    std::vector<const Element*> ChildrenNamed(const std::string& name) const;
};

// Parses a whole document and returns its root element. Throws std::runtime_error
// with "line N: ..." on malformed input.
std::unique_ptr<Element> Parse(const std::string& text);

// Text with &, <, >, " escaped for attribute values and character data.
std::string Escape(const std::string& utf8);

} // namespace tools::xml
