/*
 * Checks block names before they are used as thumbnail or block-file names, and separately checks
 * what the host's insert would take as a file location. blockFilePath then joins an accepted name
 * with a folder. Both checks share isDeviceName, which compares only the part before the first
 * dot, with trailing blanks dropped and letters upper-cased.
 */
#include "app/block_file_names.h"

#include <array>

#include "platform/utf.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxFileNameLength = 255;
// ".tmp-" and two random numbers of up to 10 digits: the temporary name an
// atomic write gives the file beside its final name.
constexpr std::size_t kTemporarySuffixLength = 25;

bool isControl(char16_t c) { return c < 0x20 || c == 0x7F; }

bool isDeviceName(std::u16string_view name) {
    // For example, "nul.bmp" gives NUL and "Com3 .x" gives COM3, both devices; "COM0" is not one,
    // since only digits 1 to 9 count.
    std::u16string base(name.substr(0, name.find(u'.')));
    while (!base.empty() && base.back() == u' ') base.pop_back();
    // Only ASCII letters are upper-cased.
    for (char16_t& c : base)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    static constexpr std::array<std::u16string_view, 4> fixed{u"CON", u"PRN", u"AUX", u"NUL"};
    for (std::u16string_view device : fixed)
        if (base == device) return true;
    return base.size() == 4 && (base.starts_with(u"COM") || base.starts_with(u"LPT")) && base[3] >= u'1' &&
           base[3] <= u'9';
}

}  // namespace

std::u16string blockFileNameProblem(std::u16string_view name, std::string_view extension) {
    if (name.empty()) return u"ブロック名が空です.";
    if (name == u"." || name == u"..") return u"ブロック名 \"" + std::u16string(name) + u"\" はファイル名に使えません.";
    for (char16_t c : name) {
        if (c == u'/' || c == u'\\')
            return u"ブロック名にフォルダの区切り文字 (/ または \\) が含まれているため, ファイル名に使えません.";
        if (isControl(c)) return u"ブロック名に制御文字が含まれているため, ファイル名に使えません.";
        if (std::u16string_view(u"<>:\"|?*").find(c) != std::u16string_view::npos)
            return u"ブロック名にファイル名に使えない文字 (< > : \" | ? *) が含まれているため, ファイル名に使えません.";
    }
    if (name.back() == u'.' || name.back() == u' ')
        return u"ブロック名の末尾がピリオドまたは空白のため, ファイル名に使えません.";
    if (isDeviceName(name))
        return u"ブロック名 \"" + std::u16string(name) + u"\" は装置名のため, ファイル名に使えません.";
    const std::size_t suffix = extension.size() + kTemporarySuffixLength;
    // Both UTF-8 bytes and UTF-16 units are checked. With ".bmp" the suffix is 29, so 226 ASCII
    // characters pass and 227 fail; 75 kanji (225 bytes) pass and 76 fail.
    if (utf16ToUtf8(name).size() + suffix > kMaxFileNameLength || name.size() + suffix > kMaxFileNameLength)
        return u"ブロック名が長すぎるため, ファイル名に使えません.";
    return {};
}

std::u16string insertNameProblem(std::u16string_view name) {
    // Unlike blockFileNameProblem, characters such as * or ? pass here.
    if (name.find_first_of(u"/\\:") != std::u16string_view::npos || name == u"." || name == u".." ||
        isDeviceName(name))
        return u"ブロック名 \"" + std::u16string(name) +
               u"\" はファイルの場所を表すため, 挿入できません (nanoCAD がファイルとして読み込みます).";
    return {};
}

std::filesystem::path blockFilePath(const std::filesystem::path& folder, std::u16string_view name,
                                    std::string_view extension) {
    // The extension is widened byte by byte, which keeps ASCII extensions such as ".bmp"
    // unchanged.
    return folder / (std::u16string(name) + std::u16string(extension.begin(), extension.end()));
}

}  // namespace velmora
