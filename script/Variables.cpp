#include "script/Variables.h"

#include <algorithm>
#include <atomic>

#include "platform/Text.h"
#include "platform/TextUtil.h"
#include "script/ScriptValue.h"

void TVariables::Entry::ReadText() const { state_ = ParseStrictInt(value_, int_) ? kTextInt : kTextNotInt; }

void TVariables::Entry::Materialize() const {
    AssignIntText(value_, int_);
    state_ = kIntText;
}

// Versions are drawn from one counter for every store in the process, so a version
// remembered from one store (or from before a Clear) is never the version of another:
// compiled lines shared between runs can keep the entry a name found last time.
uint64_t TVariables::NextVersion() {
    static std::atomic<uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

TVariables::TVariables() : version_(NextVersion()) {}
TVariables::~TVariables() = default;

std::string TVariables::Text(int index) const {
    const Entry& e = *order_.at(static_cast<size_t>(index));
    return e.Key + "=" + e.Value();
}

void TVariables::Clear() {
    order_.clear();
    index_.clear();
    version_ = NextVersion();
}

// FNV-1a over the key with ASCII letters folded and every byte above 127 taken as one:
// two names the code page's case-insensitive comparison finds equal always hash alike,
// whatever that code page does with its upper half.
uint64_t TVariables::HashKey(const std::string& key) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : key) {
        if (c >= 0x80) c = 0x80;
        else c = static_cast<unsigned char>(platform::AsciiLower(static_cast<char>(c)));
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

const TVariables::Entry* TVariables::Find(const std::string& name) const {
    // A key never holds "=", so a name with one finds nothing.
    if (name.find('=') != std::string::npos) return nullptr;
    auto it = index_.find(HashKey(name));
    if (it == index_.end()) return nullptr;
    for (Entry* e : it->second)
        if (platform::SameTextIgnoreCase(e->Key, name)) return e;
    return nullptr;
}

TVariables::Entry* TVariables::Find(const std::string& name) {
    return const_cast<Entry*>(static_cast<const TVariables*>(this)->Find(name));
}

int TVariables::IndexOf(const std::string& name) const {
    const Entry* e = Find(name);
    if (!e) return -1;
    for (size_t i = 0; i < order_.size(); ++i)
        if (order_[i].get() == e) return static_cast<int>(i);
    return -1;
}

std::string TVariables::Value(const std::string& name) const {
    const Entry* e = Find(name);
    return e ? e->Value() : std::string();
}

TVariables::Entry* TVariables::Append(const std::string& name, std::string&& text) {
    auto entry = std::make_unique<Entry>();
    const size_t eq = name.find('=');
    if (eq == std::string::npos) {
        entry->Key = name;
        entry->SetValue(std::move(text));
    } else {
        // The entry "a=b=1": its key is "a" and its value "b=1".
        entry->Key = name.substr(0, eq);
        entry->SetValue(name.substr(eq + 1) + "=" + text);
    }
    Entry* raw = entry.get();
    index_[HashKey(raw->Key)].push_back(raw);
    order_.push_back(std::move(entry));
    version_ = NextVersion();
    return raw;
}

void TVariables::Remove(Entry* entry) {
    auto bucket = index_.find(HashKey(entry->Key));
    if (bucket != index_.end()) {
        auto& list = bucket->second;
        list.erase(std::find(list.begin(), list.end(), entry));
        if (list.empty()) index_.erase(bucket);
    }
    order_.erase(std::find_if(order_.begin(), order_.end(), [&](const auto& p) { return p.get() == entry; }));
    version_ = NextVersion();
}

TVariables::Entry* TVariables::StoreText(Entry* where, const std::string& name, std::string&& text) {
    if (!where) return Append(name, std::move(text));
    where->Respell(name); // the name as spelled by this store
    where->SetValue(std::move(text));
    return where;
}

TVariables::Entry* TVariables::AppendInt(const std::string& name, int32_t value) {
    if (name.find('=') != std::string::npos) return Append(name, IntToText(value));
    Entry* e = Append(name, std::string());
    e->SetInt(value);
    return e;
}

void TVariables::Store(const std::string& name, std::string text) {
    Entry* e = Find(name);
    if (text.empty()) {
        if (e) Remove(e);
        return;
    }
    StoreText(e, name, std::move(text));
}
