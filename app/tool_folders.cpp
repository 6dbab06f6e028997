#include "app/tool_folders.h"

#include <fstream>

#include "platform/files.h"

namespace velmora {

std::filesystem::path wblockFolder(std::u16string_view documentFullName) {
    const std::filesystem::path drawing{std::u16string(documentFullName)};
    if (!drawing.is_absolute() || !drawing.has_filename()) return {};
    return drawing.parent_path() / "WBLOCK";
}

namespace {

// A probe file written and removed again: the folder's permissions alone do
// not tell (a read-only medium, a folder of another user, a full disk).
bool writable(const std::filesystem::path& folder) {
    const std::filesystem::path probe = temporaryNameBeside(folder / "velmora-probe");
    bool written = false;
    {
        std::ofstream out(probe, std::ios::binary);
        written = out && (out << "probe") && out.flush();
    }
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    return written;
}

}  // namespace

std::u16string toolFolderProblem(const ToolFolders& folders) {
    std::u16string found;
    if (!writable(folders.folder()))
        found += u"・このフォルダーに書き込めません。設定, サムネイル, ブロックの図形一覧を保存できません。\n";
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(folders.folder() / "Velmora.lsp", ignored))
        found += u"・Velmora.lsp がありません。ブロックのサムネイルを作成できません。\n";
    if (found.empty()) return {};
    return u"Velmora のフォルダー:\n" + folders.folder().u16string() + u"\n\n" + found +
           u"\nZIP ファイル全体を, 自分のフォルダー (ドキュメントなど) に展開し, そこから起動してください。";
}

}  // namespace velmora
