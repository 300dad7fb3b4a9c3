#pragma once
// The variable store of one script run: an ordered list of texts "name=value".
//
// Lookup of a name N finds the first entry whose text before its first "=" equals N
// without regard to case (the code page's letters); its value is everything after
// N and the "=". Storing a non-empty text replaces that entry (spelled as stored now)
// or appends one; storing the empty text deletes the entry.
//
// Entries are kept as (key, value), where key is the text before the first "=", so a
// name that itself holds "=" (possible for a for loop's variable) keeps the list's
// meaning: "a=b" stored with 1 is the entry "a=b=1", found by the name a with the value
// "b=1". A hash index over the keys makes lookups independent of the number of
// variables; entries never move in memory, and Version() changes whenever an entry is
// added or removed, so callers may remember where a name was found.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TVariables {
public:
    // One entry. Its value is a text; when the value was stored as an integer the text
    // is written out only when something reads it, and the strict integer reading of a
    // text is kept once made.
    struct Entry {
        std::string Key;

        // Gives the key this store's spelling of the name (names match without regard
        // to case; the entry keeps the spelling it was stored under last).
        void Respell(const std::string& name) {
            const size_t n = name.size();
            if (Key.size() == n) {
                size_t i = 0;
                while (i < n && Key[i] == name[i]) ++i;
                if (i == n) return;
            }
            Key = name;
            ++spelling_;
        }
        // The same for a caller that remembers Spelling() from its last store under
        // `name` into this entry: while it is unchanged, so is the key.
        void Respell(const std::string& name, uint32_t& remembered) {
            if (remembered == spelling_) return;
            Respell(name);
            remembered = spelling_;
        }
        // Changes whenever the key's spelling does.
        uint32_t Spelling() const { return spelling_; }

        // The value's text.
        const std::string& Value() const {
            if (state_ == kIntOnly) Materialize();
            return value_;
        }
        // The value's text for changing it in place (its integer reading is dropped).
        std::string& EditValue() {
            Value();
            state_ = kText;
            return value_;
        }
        void SetValue(std::string&& text) {
            value_ = std::move(text);
            state_ = kText;
        }
        // A text whose strict integer reading is already known (isInt: it reads as `value`).
        void SetValue(const char* data, size_t size, bool isInt, int32_t value) {
            value_.assign(data, size); // may be this entry's own text
            state_ = isInt ? kTextInt : kTextNotInt;
            int_ = value;
        }
        // The text's strict integer reading is known to be `value`.
        void KnowInt(int32_t value) {
            if (state_ == kIntOnly) Materialize();
            if (state_ == kIntText) return;
            state_ = kTextInt;
            int_ = value;
        }
        // The decimal text of an integer.
        void SetInt(int32_t value) {
            int_ = value;
            state_ = kIntOnly;
        }
        // ReadInt of the value without raising.
        bool ReadInt(int32_t& out) const {
            if (state_ == kText) ReadText();
            out = int_;
            return state_ != kTextNotInt;
        }
        // The value is exactly the decimal text of `value`.
        bool HoldsInt(int32_t value) const { return (state_ == kIntOnly || state_ == kIntText) && int_ == value; }
        // The value is exactly the decimal text of an integer: which one.
        bool CanonicalInt(int32_t& out) const {
            out = int_;
            return state_ == kIntOnly || state_ == kIntText;
        }

    private:
        enum : int8_t {
            kText = 0,        // a text, not read as an integer yet
            kTextInt = 1,     // a text that reads as int_
            kTextNotInt = -1, // a text that does not read as an integer
            kIntOnly = 2,     // the decimal text of int_, not written out yet
            kIntText = 3,     // the decimal text of int_, written out
        };
        void Materialize() const;
        void ReadText() const;
        mutable std::string value_;
        mutable int8_t state_ = kText;
        mutable int32_t int_ = 0;
        uint32_t spelling_ = 0;
    };

    TVariables();
    ~TVariables();
    TVariables(const TVariables&) = delete;
    TVariables& operator=(const TVariables&) = delete;

    // ---- The list ---------------------------------------------------------------------
    int Count() const { return static_cast<int>(order_.size()); }
    // The entry's text, "name=value".
    std::string Text(int index) const;
    void Clear();

    // ---- Lookup and store -------------------------------------------------------------
    // Index of the entry the name finds, or -1.
    int IndexOf(const std::string& name) const;
    // The value the name finds, or "" when it finds nothing.
    std::string Value(const std::string& name) const;
    // Store with the list's rules (an empty text deletes).
    void Store(const std::string& name, std::string text);

    // Fast paths for the interpreter.
    Entry* Find(const std::string& name);
    const Entry* Find(const std::string& name) const;
    // Store an integer's decimal text under `name`; `where` is the entry the name finds
    // (or null when it finds none). Returns the entry now holding the value.
    Entry* StoreInt(Entry* where, const std::string& name, int32_t value) {
        if (!where) return AppendInt(name, value);
        where->Respell(name);
        where->SetInt(value);
        return where;
    }
    // The same, by a caller that remembers the entry's spelling from its last store.
    Entry* StoreInt(Entry* where, const std::string& name, int32_t value, uint32_t& spelled) {
        if (!where) return AppendInt(name, value);
        where->Respell(name, spelled);
        where->SetInt(value);
        return where;
    }
    // Store a non-empty text into the entry the name finds (or append one).
    Entry* StoreText(Entry* where, const std::string& name, std::string&& text);
    // Changes whenever an entry is added or removed; never the same in two stores.
    uint64_t Version() const { return version_; }

private:
    static uint64_t NextVersion();
    static uint64_t HashKey(const std::string& key);
    Entry* Append(const std::string& name, std::string&& text);
    Entry* AppendInt(const std::string& name, int32_t value);
    void Remove(Entry* entry);

    std::vector<std::unique_ptr<Entry>> order_;
    // Hash of the case-folded key -> the entries with that hash, in list order.
    std::unordered_map<uint64_t, std::vector<Entry*>> index_;
    uint64_t version_;
};
