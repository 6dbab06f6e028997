/*
 * Converts between UTF-8 and UTF-16 one code point at a time. decodeUtf8 reads a code point, or
 * U+FFFD for a malformed sequence, and appendUtf16 or appendUtf8 writes it out. Bad input
 * therefore becomes replacement characters instead of vanishing. holdsUtf8Beyond127 uses the same
 * decoder to test validity, and the two path helpers go through std::u8string so file names are
 * read as UTF-8 on every platform.
 */
#include "platform/utf.h"

#include <cstdint>

namespace velmora {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // From U+10000 a surrogate pair is needed: U+1F600 leaves 0xF600, giving 0xD83D then
        // 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one code point at text[i], advancing i; returns U+FFFD for an
// invalid, overlong or truncated sequence and skips one byte.
char32_t decodeUtf8(std::string_view text, std::size_t& i) {
    auto b0 = static_cast<std::uint8_t>(text[i]);
    // The lead byte gives the count of continuation bytes; a stray continuation byte (0x80 to
    // 0xBF) or a byte from 0xF8 up gets -1.
    int extra = b0 < 0x80 ? 0 : (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
    // A sequence running past the end counts as truncated; for one ASCII byte the added 1 makes
    // the test never true.
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return extra == 0 ? b0 : kReplacement;
    }
    char32_t cp = extra == 0 ? b0 : b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        auto b = static_cast<std::uint8_t>(text[i + k]);
        // Only the lead byte is skipped, so the following bytes are read again as leads of their
        // own and a broken sequence yields one U+FFFD per byte.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms fall below the smallest value of their length: C0 80 decodes to 0, under
    // 0x80, and becomes U+FFFD, as do surrogates and values past U+10FFFF.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += extra + 1;
    return cp;
}

}  // namespace

bool holdsUtf8Beyond127(std::string_view text) {
    bool beyond = false;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<std::uint8_t>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t at = i;
        // A genuine U+FFFD written as EF BF BD advances three bytes, so it counts as a valid
        // character beyond ASCII, not as an error.
        if (decodeUtf8(text, i) == kReplacement && i == at + 1) return false;
        beyond = true;
    }
    return beyond;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // One UTF-8 byte never yields more than one UTF-16 unit (four bytes give two), so this reserve
    // always suffices.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) appendUtf16(out, decodeUtf8(text, i));
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8OfPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace velmora
