// The value line of a DXF group pair and the conversions the group tables
// apply to it. A value line of a block of pure ASCII comes as its bytes:
// numbers are converted from them, and the text is widened only when a
// rule asks for it.
#pragma once

#include <string>
#include <string_view>

#include "store/records.h"

namespace velmora {

class GroupValue {
public:
    // A decoded value line, without leading and trailing blanks and control
    // characters.
    explicit GroupValue(std::u16string_view text, NameTable* names = nullptr)
        : text_(text), widened_(true), names_(names) {}
    // An ASCII value line, the same trimmed; `scratch` holds its text once widened.
    GroupValue(std::string_view ascii, std::u16string& scratch, NameTable* names = nullptr)
        : ascii_(ascii), scratch_(&scratch), names_(names) {}

    std::u16string_view text() const;

    // A signed integer stored in a SmallInt (wider values wrap); text that
    // is no integer raises ConvertError.
    SmallInt toSmallInt() const;
    // A real number with the regional decimal separator; text that does not
    // convert raises ConvertError.
    Extended toExtended() const;
    // toExtended stored in a Double (overflow raises FloatingPointError).
    double toDouble() const;
    // ASCII letters in upper case, everything else kept.
    std::u16string toUpper() const;
    // The text, or its upper case, as a name of the store.
    NameRef toName() const { return names_->intern(text()); }
    NameRef toUpperName() const { return names_->internUpper(text()); }

private:
    mutable std::u16string_view text_;
    mutable bool widened_ = false;
    std::string_view ascii_;
    std::u16string* scratch_ = nullptr;
    NameTable* names_ = nullptr;
};

}  // namespace velmora
