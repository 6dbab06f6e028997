/*
 * Interns UTF-16 names: each distinct text is stored once in a deque and found again through a
 * hash map of views into those stored texts, so the same text always gets the same handle. The
 * constructor interns "", "0" and "BYLAYER" first, which gives them the handles 0, 1 and 2 that
 * kEmptyName, kLayerZeroName and kByLayerName assume.
 */
#include "store/name_table.h"

namespace velmora {
namespace {

const std::u16string kNoName;

}  // namespace

NameTable::NameTable() {
    for (std::u16string_view name : {u"", u"0", u"BYLAYER"}) intern(name);
}

// The index is rebuilt rather than copied, because the other table's views point into that table's
// strings.
NameTable::NameTable(const NameTable& other) : names_(other.names_), bytes_(other.bytes_) { reindex(); }

NameTable& NameTable::operator=(const NameTable& other) {
    if (this != &other) {
        names_ = other.names_;
        bytes_ = other.bytes_;
        reindex();
    }
    return *this;
}

void NameTable::reindex() {
    index_.clear();
    index_.reserve(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i) index_.emplace(names_[i], static_cast<std::uint32_t>(i));
}

NameRef NameTable::intern(std::u16string_view name) {
    if (auto it = index_.find(name); it != index_.end()) return NameRef{it->second};
    const auto id = static_cast<std::uint32_t>(names_.size());
    const std::u16string& stored = names_.emplace_back(name);
    // bytes_ adds each string object plus its capacity in characters, not its length.
    bytes_ += sizeof(std::u16string) + stored.capacity() * sizeof(char16_t);
    index_.emplace(stored, id);
    return NameRef{id};
}

std::optional<NameRef> NameTable::find(std::u16string_view name) const {
    if (auto it = index_.find(name); it != index_.end()) return NameRef{it->second};
    return std::nullopt;
}

NameRef NameTable::internUpper(std::u16string_view name) {
    bool lower = false;
    for (char16_t c : name) lower = lower || (c >= u'a' && c <= u'z');
    if (!lower) return intern(name);
    std::u16string upper(name);
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return intern(upper);
}

const std::u16string& NameTable::operator[](NameRef ref) const {
    return ref.id < names_.size() ? names_[ref.id] : kNoName;
}

}  // namespace velmora
