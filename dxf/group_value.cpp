/*
 * Converts a DXF value line to the text, integer, real or upper-case form the group tables ask
 * for. An ASCII line is parsed straight from its bytes and copied into the caller's scratch string
 * only when text() is first needed. A real that the splitter already converted is reused,
 * including a failed conversion.
 */
#include "dxf/group_value.h"

#include <optional>

#include "platform/errors.h"
#include "platform/locale_numbers.h"
#include "platform/rounding.h"
#include "platform/utf.h"

namespace velmora {
namespace {

// Quotes at most the first 64 UTF-16 units, so a long value line gives a short message.
[[noreturn]] void notConvertible(std::u16string_view text, const char* what) {
    throw ConvertError("'" + utf16ToUtf8(std::u16string(text.substr(0, 64))) + "' is not " + what);
}

}  // namespace

std::u16string_view GroupValue::text() const {
    // Widens once and then caches the view, which stays good only while the scratch string is not
    // reassigned.
    if (!widened_) {
        scratch_->assign(ascii_.begin(), ascii_.end());
        text_ = *scratch_;
        widened_ = true;
    }
    return text_;
}

namespace {

// Plain decimal digits, the common case, without the general conversion.
template <class CharT>
std::optional<SmallInt> plainSmallInt(std::basic_string_view<CharT> text) {
    // Nine characters at most keep the value within 999,999,999, so the int32 cannot overflow; a
    // leading '+' or any other character goes to the general conversion.
    if (text.empty() || text.size() > 9) return std::nullopt;
    const bool negative = text.front() == CharT('-');
    std::int32_t value = 0;
    // Rejects a lone "-"; "-42" reads 42 and is then negated to -42.
    if (text.size() == (negative ? 1u : 0u)) return std::nullopt;
    for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        if (text[i] < CharT('0') || text[i] > CharT('9')) return std::nullopt;
        value = value * 10 + (text[i] - CharT('0'));
    }
    return static_cast<SmallInt>(negative ? -value : value);
}

}  // namespace

SmallInt GroupValue::toSmallInt() const {
    const std::optional<SmallInt> plain = widened_ ? plainSmallInt(text_) : plainSmallInt(ascii_);
    if (plain) return *plain;
    const std::optional<std::int32_t> value = tryStrToInt(text());
    if (!value) notConvertible(text(), "an integer");
    return static_cast<SmallInt>(*value);
}

Extended GroupValue::toExtended() const {
    // A result from the splitter is final: a value it found invalid raises the error here without
    // being parsed again.
    if (real_.known) {
        if (!real_.valid) notConvertible(text(), "a number");
        return real_.value;
    }
    // Parses the ASCII bytes directly, so asking for a real never widens the text.
    const std::optional<long double> value = widened_ ? tryStrToFloat(text_) : tryStrToFloat(ascii_);
    if (!value) notConvertible(text(), "a number");
    return *value;
}

double GroupValue::toDouble() const { return roundToDouble(toExtended()); }

std::u16string GroupValue::toUpper() const {
    std::u16string out(text());
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return out;
}

}  // namespace velmora
