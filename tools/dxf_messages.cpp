/*
 * Puts the DXF reader's messages and the tool's notices on stderr, one line each with its own
 * prefix.
 */
#include "tools/dxf_messages.h"

#include <cstdio>

#include "platform/text_fields.h"
#include "platform/utf.h"

namespace velmora::tool {

std::string terminalLine(const std::u16string& text) {
    std::u16string line = text;
    replaceAll(line, u"\n", u" / ");
    return utf16ToUtf8(escapeControlCharacters(line));
}

void StderrDxfMessages::show(const std::u16string& text) {
    // Counted so that a caller can tell whether the reader showed anything.
    ++shown;
    std::fprintf(stderr, "DxfReport: %s\n", terminalLine(text).c_str());
}

void printNotice(const std::string& text) { std::fprintf(stderr, "velmora-tool: %s\n", text.c_str()); }

}  // namespace velmora::tool
