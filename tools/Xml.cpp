/*
 * Parses XML text into a tree of Element nodes in one forward pass, and escapes text for writing
 * it back. Document skips prolog items (processing instructions, comments, a doctype), then hands
 * the single root to ElementAt. ElementAt reads the start tag's attributes, then recurses through
 * the content until the matching end tag. All reading goes through one cursor, pos_, which only
 * moves forward, and line numbers for messages are counted lazily from it. Counters cap nesting
 * depth and total element count, and every error throws std::runtime_error through Fail.
 */
#include "tools/Xml.h"

#include <cstdint>
#include <stdexcept>

namespace tools::xml {

// A linear scan in file order, so when an attribute name repeats, the first value wins. The
// pointer stays valid only while the element and its Attributes are left unchanged.
const std::string* Element::Find(const std::string& attribute) const {
    for (const auto& [k, v] : Attributes)
        if (k == attribute) return &v;
    return nullptr;
}

// An attribute that is present but empty returns "", not def.
std::string Element::Get(const std::string& attribute, const std::string& def) const {
    const std::string* v = Find(attribute);
    return v ? *v : def;
}

const Element* Element::Child(const std::string& name) const {
    for (const auto& c : Children)
        if (c->Name == name) return c.get();
    return nullptr;
}

// Only direct children are searched, in document order; grandchildren of that name are not
// included.
std::vector<const Element*> Element::ChildrenNamed(const std::string& name) const {
    std::vector<const Element*> out;
    for (const auto& c : Children)
        if (c->Name == name) out.push_back(c.get());
    return out;
}

namespace {

// Called only with code points from 1 to 0x10FFFF. Example: 0xE9 gives 0xC0|(0xE9>>6) = 0xC3, then
// 0x80|(0xE9&0x3F) = 0xA9.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Every byte of 0x80 or above counts, so multi-byte UTF-8 names pass whole. The first character is
// not treated specially, so a name may start with a digit or '-'.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':' || (static_cast<unsigned char>(c) >= 0x80);
}

class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    std::unique_ptr<Element> Document() {
        // The byte order mark is recognised only at the very start of the text.
        if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3; // byte order mark
        std::unique_ptr<Element> root;
        for (;;) {
            SkipSpace();
            if (pos_ >= s_.size()) break;
            if (Starts("<?")) {
                SkipPast("?>");
            } else if (Starts("<!--")) {
                SkipPast("-->");
            } else if (Starts("<!")) {
                SkipDeclaration();
            } else if (Starts("<")) {
                // A second element after the root fails, while comments and processing
                // instructions after it are skipped.
                if (root) Fail("a second root element");
                root = ElementAt();
            } else {
                Fail("text outside the root element");
            }
        }
        if (!root) Fail("no root element");
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("line " + std::to_string(LineAt(pos_)) + ": malformed XML: " + what);
    }

    // Counts from the last position asked for: positions only grow while parsing.
    int LineAt(size_t p) const {
        // A position earlier than the last one asked for restarts the count from the top, so the
        // result stays correct when calls come out of order.
        if (p < linePos_) linePos_ = 0, line_ = 1;
        for (; linePos_ < p && linePos_ < s_.size(); ++linePos_)
            if (s_[linePos_] == '\n') ++line_;
        return line_;
    }

    // While pos_ never passes s_.size(), compare at the end of the text returns non-zero instead
    // of throwing, so Starts is just false there.
    bool Starts(const char* t) const { return s_.compare(pos_, std::char_traits<char>::length(t), t) == 0; }

    void SkipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n'))
            ++pos_;
    }

    void SkipPast(const char* end) {
        size_t e = s_.find(end, pos_);
        if (e == std::string::npos) Fail(std::string("no closing '") + end + "'");
        // The cursor lands just past the terminator.
        pos_ = e + std::char_traits<char>::length(end);
    }

    // <!DOCTYPE ...> with an optional [internal subset].
    void SkipDeclaration() {
        // Brackets are counted so that a '>' inside the internal subset does not end the
        // declaration. In "<!DOCTYPE a [<!ENTITY x 'y'>]>", the first '>' is at depth 1 and is
        // passed over, and the last one ends it.
        int depth = 0;
        for (; pos_ < s_.size(); ++pos_) {
            if (s_[pos_] == '[') ++depth;
            if (s_[pos_] == ']') --depth;
            if (s_[pos_] == '>' && depth <= 0) {
                ++pos_;
                return;
            }
        }
        Fail("unterminated declaration");
    }

    std::string Name() {
        size_t b = pos_;
        while (pos_ < s_.size() && IsNameChar(s_[pos_])) ++pos_;
        if (b == pos_) Fail("a name was expected");
        return s_.substr(b, pos_ - b);
    }

    // Character data up to `stop`, entities resolved.
    std::string CharData(char stop) {
        std::string out;
        while (pos_ < s_.size() && s_[pos_] != stop) {
            if (s_[pos_] == '&') {
                size_t semi = s_.find(';', pos_);
                // Refuses a reference whose ';' lies more than 12 bytes on. "&#x10FFFF;" spans 9,
                // so every valid reference fits, and a stray '&' fails here instead of swallowing
                // text.
                if (semi == std::string::npos || semi - pos_ > 12) Fail("a bad entity reference");
                std::string ent = s_.substr(pos_ + 1, semi - pos_ - 1);
                if (ent == "lt") out += '<';
                else if (ent == "gt") out += '>';
                else if (ent == "amp") out += '&';
                else if (ent == "quot") out += '"';
                else if (ent == "apos") out += '\'';
                else if (ent.size() > 1 && ent[0] == '#') {
                    uint32_t cp = 0;
                    try {
                        // "&#x41;" gives ent "#x41", and its hex digits "41" give 0x41. "&#65;" is
                        // read as decimal 65. std::stoul throws when there are no digits, and that
                        // is reported as a bad reference.
                        cp = ent[1] == 'x' ? std::stoul(ent.substr(2), nullptr, 16) : std::stoul(ent.substr(1));
                    } catch (const std::exception&) {
                        Fail("a bad character reference '&" + ent + ";'");
                    }
                    if (cp == 0 || cp > 0x10FFFF) Fail("a bad character reference '&" + ent + ";'");
                    AppendUtf8(out, cp);
                } else {
                    Fail("an unknown entity '&" + ent + ";'");
                }
                pos_ = semi + 1;
            } else {
                out += s_[pos_++];
            }
        }
        return out;
    }

    // Expects pos_ on the '<'. depth_ is raised here and lowered on both successful returns.
    std::unique_ptr<Element> ElementAt() {
        // Maps and tilesets nest a few levels; a deep file is refused, not recursed into.
        if (++depth_ > kMaxDepth) Fail("elements nested too deeply");
        // Each element costs some hundred bytes: a small file of empty tags must not
        // turn into gigabytes.
        if (++elements_ > kMaxElements) Fail("more than " + std::to_string(kMaxElements) + " elements");
        auto e = std::make_unique<Element>();
        // The line is taken before the '<' is consumed, so it is the line where the start tag
        // begins.
        e->Line = LineAt(pos_);
        ++pos_; // '<'
        e->Name = Name();
        for (;;) {
            SkipSpace();
            if (pos_ >= s_.size()) Fail("unterminated start tag <" + e->Name + ">");
            // A self-closing tag returns with no children and no text.
            if (Starts("/>")) {
                pos_ += 2;
                --depth_;
                return e;
            }
            if (s_[pos_] == '>') {
                ++pos_;
                break;
            }
            std::string key = Name();
            SkipSpace();
            if (pos_ >= s_.size() || s_[pos_] != '=') Fail("'=' expected after attribute " + key);
            ++pos_;
            SkipSpace();
            if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) Fail("a quoted value expected for " + key);
            // The value ends only at the same quote character, so the other kind may appear inside
            // it. Entities are resolved, and whitespace is kept as written.
            char q = s_[pos_++];
            std::string value = CharData(q);
            // CharData stopped at the end of the text, not at the closing quote.
            if (pos_ >= s_.size()) Fail("unterminated value of " + key);
            ++pos_;
            e->Attributes.emplace_back(std::move(key), std::move(value));
        }
        // Content up to the matching end tag.
        for (;;) {
            if (pos_ >= s_.size()) Fail("no end tag for <" + e->Name + ">");
            if (Starts("</")) {
                pos_ += 2;
                std::string n = Name();
                if (n != e->Name) Fail("</" + n + "> closes <" + e->Name + ">");
                SkipSpace();
                if (pos_ >= s_.size() || s_[pos_] != '>') Fail("unterminated end tag");
                ++pos_;
                --depth_;
                return e;
            }
            if (Starts("<!--")) {
                SkipPast("-->");
            } else if (Starts("<![CDATA[")) {
                // The 9 skips "<![CDATA[". After SkipPast, pos_ is past "]]>", so the length is
                // pos_-3-b. For "<![CDATA[ab]]>" at 0: b=9, pos_=14, length 2, giving "ab". The
                // content is taken raw, with no entities resolved.
                size_t b = pos_ + 9;
                SkipPast("]]>");
                e->Text += s_.substr(b, pos_ - 3 - b);
            } else if (Starts("<?")) {
                SkipPast("?>");
            } else if (s_[pos_] == '<') {
                e->Children.push_back(ElementAt());
            } else {
                // Runs of text between children are joined into one Text, including indentation
                // whitespace.
                e->Text += CharData('<');
            }
        }
    }

    static constexpr int kMaxDepth = 100;
    // A TMX map of six 20x20 layers in the one-element-per-tile encoding, with a
    // tileset of thousands of tiles, stays far below.
    static constexpr size_t kMaxElements = 200000;
    size_t elements_ = 0;
    // A reference only: the text must outlive the Parser.
    const std::string& s_;
    size_t pos_ = 0;
    int depth_ = 0;
    // Mutable, so that the const Fail can advance the line count.
    mutable size_t linePos_ = 0;
    mutable int line_ = 1;
};

} // namespace

// The temporary Parser lives until Document returns, and the returned tree owns copies of every
// string it holds.
std::unique_ptr<Element> Parse(const std::string& text) { return Parser(text).Document(); }

// The apostrophe is not escaped, so the output fits values in double quotes. All other bytes,
// UTF-8 included, pass unchanged.
std::string Escape(const std::string& utf8) {
    std::string out;
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace tools::xml
