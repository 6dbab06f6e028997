// The value line of a DXF group pair and the conversions the group tables
// apply to it. A value line of a block of pure ASCII comes as its bytes:
// numbers are converted from them, and the text is widened only when a
// rule asks for it.
#pragma once

#include <string>
#include <string_view>

#include "store/records.h"

namespace velmora {

// A value converted ahead as GroupValue::toExtended converts it.
struct ConvertedReal {
    bool known = false;  // converted: then valid says whether it is a number
    bool valid = false;
    Extended value = 0;
};

class GroupValue {
public:
    // A decoded value line, without leading and trailing blanks and control
    // characters.
    explicit GroupValue(std::u16string_view text, NameTable* names = nullptr, ConvertedReal real = {})
        : text_(text), widened_(true), names_(names), real_(real) {}
    // An ASCII value line, the same trimmed; `scratch` holds its text once widened.
    GroupValue(std::string_view ascii, std::u16string& scratch, NameTable* names = nullptr, ConvertedReal real = {})
        : ascii_(ascii), scratch_(&scratch), names_(names), real_(real) {}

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
    ConvertedReal real_;
};

}  // namespace velmora
