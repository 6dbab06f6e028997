// The names rows hold (layer, linetype, block name) as handles into one
// table of the store: a row is then a plain record that moves as bytes, and
// equal names have equal handles, so comparing names is comparing handles.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velmora {

struct NameRef {
    std::uint32_t id = 0;
    friend bool operator==(NameRef, NameRef) = default;
};

struct NameRefHash {
    std::size_t operator()(NameRef ref) const noexcept { return ref.id; }
};

// Names every table starts with, so that rows get their defaults without a
// table at hand.
inline constexpr NameRef kEmptyName{0};
inline constexpr NameRef kLayerZeroName{1};   // "0"
inline constexpr NameRef kByLayerName{2};     // "BYLAYER"

class NameTable {
public:
    NameTable();
    NameTable(const NameTable& other);
    NameTable& operator=(const NameTable& other);
    NameTable(NameTable&&) noexcept = default;
    NameTable& operator=(NameTable&&) noexcept = default;

    // The handle of `name`, added when the table does not hold it yet.
    NameRef intern(std::u16string_view name);
    // The handle of `name` when the table holds it.
    std::optional<NameRef> find(std::u16string_view name) const;
    // The handle of `name` with ASCII letters in upper case.
    NameRef internUpper(std::u16string_view name);
    // The text of a handle of this table; an unknown handle reads as empty.
    const std::u16string& operator[](NameRef ref) const;
    // Handles are below this: a lookup by handle can be a plain array.
    std::size_t size() const { return names_.size(); }
    // Bytes the names take, for the budgets that count a drawing's memory.
    std::size_t bytes() const { return bytes_; }

private:
    void reindex();

    std::deque<std::u16string> names_;  // a deque: the index's views stay valid as it grows
    std::unordered_map<std::u16string_view, std::uint32_t> index_;
    std::size_t bytes_ = 0;
};

}  // namespace velmora
