// What the backend paints itself: buttons and tabs in the theme's colours,
// the thumbnail pixel for pixel, and the colours of the system's controls.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <vector>

#include "render/bmp_file.h"
#include "ui/win32/win32_native.h"

namespace velmora {
namespace {

// The size of the BMP file header (BITMAPFILEHEADER); the BITMAPINFO of the packed DIB starts
// right after it.
constexpr std::size_t kBmpFileHeaderBytes = 14;

// The previous font is selected back afterwards, so the caller's DC is left as it was. DT_NOPREFIX
// shows an ampersand as itself rather than as an underline marker.
void drawText(HDC dc, HFONT font, const std::u16string& text, RECT box, COLORREF color, UINT align = DT_CENTER) {
    HGDIOBJ old = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, color);
    ::DrawTextW(dc, wide(text), static_cast<int>(text.size()), &box, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
}

void frame(HDC dc, RECT box, ThemeColor color) {
    ::FrameRect(dc, &box, themeBrush(color));
}

HFONT fontOf(HWND window) { return reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)); }

constexpr int kCheckBoxSize = 13;
constexpr int kCheckBoxGap = 3;

// Check boxes are owner-drawn, so their state lives in native.checked and not in the system's
// control.
void drawCheckBox(const DRAWITEMSTRUCT& item, TControl::Native& native) {
    HDC dc = item.hDC;
    const RECT whole = item.rcItem;
    const ThemeColors* theme = activeTheme();
    ::FillRect(dc, &whole, theme ? themeBrush(theme->window) : ::GetSysColorBrush(COLOR_BTNFACE));
    const int dpi = dpiOf(item.hwndItem);
    const int size = scaledTo(kCheckBoxSize, dpi);
    // The box is centred vertically: with a row from 0 to 20 at 96 dpi, size is 13 and top is (0 +
    // 20 - 13) / 2 = 3.
    const int top = (whole.top + whole.bottom - size) / 2;
    RECT box{whole.left, top, whole.left + size, top + size};
    if (theme) {
        ::FillRect(dc, &box, themeBrush(theme->base));
        frame(dc, box, item.itemState & ODS_FOCUS ? theme->highlight : theme->frame);
        if (native.checked) {
            // The tick and its pen scale with the dpi: at 192 dpi the pen is 4 pixels wide and the
            // points (3,6), (5,9), (10,3) become (6,12), (10,18), (20,6) from the box's corner.
            GdiObject<HPEN> pen(::CreatePen(PS_SOLID, scaledTo(2, dpi), colorOf(theme->text)));
            HGDIOBJ old = ::SelectObject(dc, pen.get());
            const auto at = [&](int x, int y) { return POINT{box.left + scaledTo(x, dpi), box.top + scaledTo(y, dpi)}; };
            const POINT tick[] = {at(3, 6), at(5, 9), at(10, 3)};
            ::Polyline(dc, tick, 3);
            ::SelectObject(dc, old);
        }
    } else {
        ::DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (native.checked ? DFCS_CHECKED : 0));
    }
    const std::u16string text = windowText(item.hwndItem);
    RECT label{box.right + scaledTo(kCheckBoxGap, dpi), whole.top, whole.right, whole.bottom};
    const COLORREF color = theme ? colorOf(theme->text) : ::GetSysColor(COLOR_BTNTEXT);
    // The label's width is passed as the room, so a label too long for the box gets the condensed
    // font.
    drawText(dc, fittingFont(native, text, label.right - label.left), text, label, color, DT_LEFT);
}

}  // namespace

COLORREF colorOf(ThemeColor color) { return RGB(color.red, color.green, color.blue); }

HBRUSH themeBrush(ThemeColor color) {
    // One brush per colour for the whole run, as the system keeps its own.
    static std::map<COLORREF, GdiObject<HBRUSH>> brushes;
    // operator[] default-constructs an empty GdiObject for a new colour, so the brush is created
    // on first use. Brushes are keyed by RGB, so equal colours share one, and each stays until the
    // process ends.
    auto& brush = brushes[colorOf(color)];
    if (!brush.get()) brush.reset(::CreateSolidBrush(colorOf(color)));
    return brush.get();
}

// Measures a single line of text in the window's DC with the given font; the DC's original font is
// restored before the DC is released.
Extent textExtent(HWND window, HFONT font, const std::u16string& text) {
    HDC dc = ::GetDC(window);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, wide(text), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return {static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

int textRoom(const TControl::Native& native, int width) {
    switch (native.kind) {
        // The check box's box and gap are scaled and the button's margins are not: at 96 dpi, a
        // 100-pixel check box leaves 100 - 16 = 84.
        case ControlKind::CheckBox: return width - scaledTo(kCheckBoxSize + kCheckBoxGap, dpiOf(native.hwnd));
        case ControlKind::Button: return width - 2 * 3;  // the frame and a pixel of air each side
        case ControlKind::Edit: return width - 2 - 2;    // the border and the margins
        default: return width;
    }
}

// Returns the normal font when the text fits, or the cached condensed font when it was made for
// this same text. Otherwise it narrows the character width one step at a time until the text fits.
HFONT fittingFont(TControl::Native& native, const std::u16string& text, int room) {
    HWND window = native.hwnd;
    if (textExtent(window, native.font.get(), text).width <= room) return native.font.get();
    if (native.condensed.get() && native.condensedFor == text) return native.condensed.get();
    LOGFONTW shape{};
    ::GetObjectW(native.font.get(), sizeof shape, &shape);
    HDC dc = ::GetDC(window);
    HGDIOBJ old = ::SelectObject(dc, native.font.get());
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    // Starts at the font's average character width and goes down by one: with an average of 7, it
    // tries 7, 6, 5 and so on, stopping at 2. Each reset deletes the previous attempt. If nothing
    // fits, the narrowest font tried is kept.
    for (shape.lfWidth = metrics.tmAveCharWidth; shape.lfWidth > 1; --shape.lfWidth) {
        native.condensed.reset(::CreateFontIndirectW(&shape));
        if (textExtent(window, native.condensed.get(), text).width <= room) break;
    }
    // The text is remembered so that repainting the same text reuses the condensed font instead of
    // measuring again.
    native.condensedFor = text;
    return native.condensed.get();
}

void drawButton(const DRAWITEMSTRUCT& item) {
    TControl* control = controlOf(item.hwndItem);
    if (!control) return;
    // Check boxes come through WM_DRAWITEM as buttons too, so they are sent on from here.
    if (control->native().kind == ControlKind::CheckBox) return drawCheckBox(item, control->native());
    HDC dc = item.hDC;
    RECT box = item.rcItem;
    const bool pressed = item.itemState & ODS_SELECTED;
    const bool disabled = item.itemState & ODS_DISABLED;
    const std::u16string text = windowText(item.hwndItem);
    HFONT font = fittingFont(control->native(), text, textRoom(control->native(), box.right - box.left));
    if (const ThemeColors* theme = activeTheme()) {
        ::FillRect(dc, &box, themeBrush(pressed ? theme->buttonPressed : theme->button));
        frame(dc, box, item.itemState & ODS_FOCUS ? theme->highlight : theme->frame);
        // The text moves one pixel down and right while the button is held.
        if (pressed) ::OffsetRect(&box, 1, 1);
        drawText(dc, font, text, box, colorOf(disabled ? theme->disabledText : theme->text));
        return;
    }
    ::DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    if (pressed) ::OffsetRect(&box, 1, 1);
    drawText(dc, font, text, box, ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    // Only the standard look draws a dotted focus rectangle, 3 pixels inside the edge; the themed
    // look shows focus through the frame colour.
    if (item.itemState & ODS_FOCUS) {
        RECT focus = item.rcItem;
        ::InflateRect(&focus, -3, -3);
        ::DrawFocusRect(dc, &focus);
    }
}

void paintTabs(HWND tabs, HDC dc) {
    // Dereferenced without a check: tabs are painted here only when a theme is active.
    const ThemeColors& theme = *activeTheme();
    RECT client;
    ::GetClientRect(tabs, &client);
    ::FillRect(dc, &client, themeBrush(theme.window));
    RECT page = client;
    ::SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    RECT border{page.left - 1, page.top - 1, page.right + 1, page.bottom + 1};
    frame(dc, border, theme.frame);
    const int active = static_cast<int>(::SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
    const int count = static_cast<int>(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT box;
        if (!::SendMessageW(tabs, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&box))) continue;
        // The selected tab grows by 2 pixels on each side so that it stands out from the others.
        if (i == active) ::InflateRect(&box, 2, 2);
        ::FillRect(dc, &box, themeBrush(i == active ? theme.button : theme.mid));
        frame(dc, box, theme.frame);
        // Tab texts longer than 255 characters are cut to fit this buffer and its terminator.
        wchar_t text[256] = {};
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = text;
        tab.cchTextMax = 256;
        ::SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&tab));
        drawText(dc, fontOf(tabs), reinterpret_cast<const char16_t*>(text), box,
                 colorOf(i == active ? theme.text : theme.disabledText));
    }
}

void paintImage(HWND window, HDC dc, const std::optional<Canvas>& picture) {
    RECT client;
    ::GetClientRect(window, &client);
    const ThemeColors* theme = activeTheme();
    ::FillRect(dc, &client, theme ? themeBrush(theme->window) : ::GetSysColorBrush(COLOR_BTNFACE));
    if (!picture) return;
    // The BMP file without its file header is the packed DIB the system draws.
    const std::vector<std::uint8_t> bmp = encodeBmp(*picture);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(bmp.data() + kBmpFileHeaderBytes);
    // The offset of the pixel data (bfOffBits) is read as a little-endian 32-bit value from bytes
    // 10 to 13 of the file header.
    const std::uint32_t bitsOffset = bmp[10] | bmp[11] << 8 | bmp[12] << 16 | static_cast<std::uint32_t>(bmp[13]) << 24;
    // Pixel for pixel, or at a whole multiple where the display's scaling
    // has room for one, centred in the box the scaling gave the control.
    const int scale = std::max(1, dpiOf(window) / 96);
    const int width = picture->width() * scale, height = picture->height() * scale;
    // When the scaled picture is larger than the client, it is pinned to the top left and clipped,
    // rather than given a negative origin.
    const int left = std::max(0, static_cast<int>(client.right - width) / 2);
    const int top = std::max(0, static_cast<int>(client.bottom - height) / 2);
    ::StretchDIBits(dc, left, top, width, height, 0, 0, picture->width(), picture->height(), bmp.data() + bitsOffset,
                    info, DIB_RGB_COLORS, SRCCOPY);
}

void paintProgress(HWND window, HDC dc, const TControl::Native& bar) {
    RECT client;
    ::GetClientRect(window, &client);
    const ThemeColors* theme = activeTheme();
    ::FillRect(dc, &client, theme ? themeBrush(theme->base) : ::GetSysColorBrush(COLOR_BTNFACE));
    // Nothing is filled for a zero or negative position, and returning early also keeps MulDiv
    // from dividing by a zero maximum.
    if (bar.maximum <= 0 || bar.position <= 0) return;
    RECT done = client;
    // The position is clamped to the maximum: for a client 200 wide, position 30 of 100 fills 200
    // × 30 / 100 = 60 pixels.
    done.right = client.left + ::MulDiv(client.right - client.left, std::min(bar.position, bar.maximum), bar.maximum);
    ::FillRect(dc, &done, theme ? themeBrush(theme->highlight) : ::GetSysColorBrush(COLOR_HIGHLIGHT));
}

LRESULT themeColors(UINT message, HDC dc, HWND control) {
    const ThemeColors& theme = *activeTheme();
    ThemeColor back = theme.window;
    // Edits and lists use the base colour; all other controls use the window colour.
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) back = theme.base;
    if (message == WM_CTLCOLORSTATIC) {
        // Read-only edits ask with WM_CTLCOLORSTATIC too.
        wchar_t name[16] = {};
        ::GetClassNameW(control, name, 16);
        // A 16-character buffer is enough to compare against the edit class name; the comparison
        // ignores case.
        if (::lstrcmpiW(name, WC_EDITW) == 0) back = theme.base;
    }
    ::SetTextColor(dc, colorOf(::IsWindowEnabled(control) ? theme.text : theme.disabledText));
    ::SetBkColor(dc, colorOf(back));
    // The system paints the control's background with the returned brush, and the brush stays
    // alive because it comes from themeBrush's process-wide cache.
    return reinterpret_cast<LRESULT>(themeBrush(back));
}

}  // namespace velmora
