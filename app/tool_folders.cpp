/*
 * Derives paths and texts from the tool's folder: the write-block folder beside a saved drawing,
 * the message telling the user why the folder cannot serve, and a key naming the folder's window.
 * The three functions are independent and read only their argument and the file system.
 */
#include "app/tool_folders.h"

#include <cwctype>

#include "platform/files.h"
#include "platform/text_fields.h"
#include "platform/utf.h"

namespace velmora {

std::filesystem::path wblockFolder(std::u16string_view documentFullName) {
    const std::filesystem::path drawing{std::u16string(documentFullName)};
    // A relative name or one ending in a separator yields an empty path; "C:/work/a.dwg" gives
    // "C:/work/WBLOCK".
    if (!drawing.is_absolute() || !drawing.has_filename()) return {};
    return drawing.parent_path() / "WBLOCK";
}

std::u16string toolFolderProblem(const ToolFolders& folders) {
    std::u16string found;
    if (!canWriteIn(folders.folder()))
        found += u"・このフォルダーに書き込めません。設定, サムネイル, ブロックの図形一覧を保存できません。\n";
    // A failed check counts as a missing Velmora.lsp, because is_regular_file returns false when
    // it reports an error.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(folders.folder() / "Velmora.lsp", ignored))
        found += u"・Velmora.lsp がありません。ブロックのサムネイルを作成できません。\n";
    // Each problem adds one line; the lines are framed by the folder name and a closing hint.
    if (found.empty()) return {};
    return u"Velmora のフォルダー:\n" + folders.folder().u16string() + u"\n\n" + found +
           u"\nZIP ファイル全体を, 自分のフォルダー (ドキュメントなど) に展開し, そこから起動してください。";
}

std::string windowKey(const ToolFolders& folders) {
    std::error_code ignored;
    // weakly_canonical resolves the existing part of the path, so differently written names of one
    // folder give one key.
    std::u16string folder = std::filesystem::weakly_canonical(folders.folder(), ignored).u16string();
#ifdef _WIN32
    for (char16_t& c : folder) c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
#endif
    while (!folder.empty() && (folder.back() == u'/' || folder.back() == u'\\')) folder.pop_back();
    return "velmora-window-" + fingerprint(utf16ToUtf8(folder));
}

}  // namespace velmora
