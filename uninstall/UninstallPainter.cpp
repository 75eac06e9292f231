/*
 * Draws the uninstaller window at fixed pixel positions into one device context, using the bitmaps
 * UninstallArt::Load takes from a resource module and an UninstallView snapshot of the dialog's
 * state. The background, the dividers and the title are drawn on every page. Page 1 adds its step
 * tabs, waiting sentence, status heading and progress bar, and page 2 adds its tabs and either the
 * done or the incomplete sentence.
 */
#include "uninstall/UninstallPainter.h"

#include "resources/uninstall/uninstall_ids.h"
#include "skin/SkinDraw.h"

namespace {

const COLORREF kDarkGrey = RGB(51, 51, 51);
const COLORREF kPageTwoChevron = RGB(96, 96, 96);
const COLORREF kFrameGrey = RGB(168, 168, 168);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

HBITMAP LoadArt(HINSTANCE resources, UINT id) { return LoadBitmapW(resources, MAKEINTRESOURCEW(id)); }

// The text stays on a single line, vertically centred in rect and cut at the rectangle's edges,
// since DrawTextW clips when DT_NOCLIP is absent.
void Text(HDC dc, const std::wstring& text, RECT rect, COLORREF colour, HGDIOBJ font) {
    ScopedSelect selected(dc, font);
    SetTextColor(dc, colour);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

void Polyline1px(HDC dc, const POINT* points, int count, COLORREF colour) {
    ScopedPen pen(CreatePen(PS_SOLID, 1, colour));
    ScopedSelect selected(dc, pen.get());
    Polyline(dc, points, count);
}

void Chevron(HDC dc, COLORREF colour) {
    // A ">" from (60,53) to (64,57) and back to (59,62), between the two step labels at x 25 to 50
    // and 75 to 100.
    const POINT points[] = {{60, 53}, {64, 57}, {59, 62}};
    Polyline1px(dc, points, 3, colour);
}

void StatusHeading(HDC dc, const wchar_t* text, const UninstallArt& art, HFONT bold) {
    Text(dc, text, RECT{25, 262, 80, 280}, kDarkGrey, bold);
    DrawBitmapAt(dc, art.statusRule.get(), POINT{80, 270});
}

void ProgressBar(HDC dc, const UninstallArt& art, int progress) {
    // Five points close the frame; the white inside lies one pixel in from it, and the bar starts
    // one pixel further in.
    const POINT frame[] = {{25, 325}, {512, 325}, {512, 336}, {25, 336}, {25, 325}};
    Polyline1px(dc, frame, 5, kFrameGrey);
    RECT inside{26, 326, 511, 335};
    ScopedBrush white(CreateSolidBrush(kWhite));
    FillRect(dc, &inside, white.get());
    // The bar is up to 483 pixels wide: progress 50 gives 27 + 24150 / 100 = 268, progress 100
    // gives 510, which leaves one white column before the frame, and progress 0 gives an empty
    // rectangle.
    const int end = 27 + progress * 483 / 100;
    TileBitmapH(dc, art.progress.get(), RECT{27, 327, end, 335});
}

std::wstring Format(const wchar_t* before, const std::wstring& name, const wchar_t* after) {
    return before + name + after;
}

}  // namespace

void UninstallArt::Load(HINSTANCE resources) {
    background.reset(LoadArt(resources, IDB_UNINSTALL_BACKGROUND));
    divider.reset(LoadArt(resources, IDB_UNINSTALL_DIVIDER));
    stepUnderline.reset(LoadArt(resources, IDB_UNINSTALL_STEP_UNDERLINE));
    statusRule.reset(LoadArt(resources, IDB_UNINSTALL_STATUS_RULE));
    progress.reset(LoadArt(resources, IDB_UNINSTALL_PROGRESS));
}

std::wstring IncompleteRemovalText(const std::wstring& productName) {
    return Format(L"部分文件未能删除，请关闭", productName, L"后再次运行卸载程序。");
}

void PaintUninstallWindow(HDC dc, int width, const UninstallArt& art, const UninstallView& view) {
    DrawBitmapAt(dc, art.background.get(), POINT{0, 0});
    DrawBitmapAt(dc, art.divider.get(), POINT{width - 28, 2});
    DrawBitmapAt(dc, art.divider.get(), POINT{width - 54, 2});
    SetBkMode(dc, TRANSPARENT);
    // The title goes in the 30-pixel strip that the dialog's page changes never invalidate.
    Text(dc, view.title, RECT{10, 0, 300, 30}, kBlack, view.bold);

    HGDIOBJ guiFont = GetStockObject(DEFAULT_GUI_FONT);
    // The active step is drawn white and bold over the underline bitmap; page 2 moves the
    // underline from x 19 to 69 and draws the chevron lighter.
    if (view.page == 1) {
        Text(dc, L"卸载", RECT{25, 46, 50, 70}, kWhite, view.bold);
        DrawBitmapAt(dc, art.stepUnderline.get(), POINT{19, 69});
        Chevron(dc, kDarkGrey);
        Text(dc, L"完成", RECT{75, 46, 100, 70}, kDarkGrey, guiFont);
        Text(dc, Format(L"正在卸载", view.productName, L"，请稍候..."), RECT{25, 295, 350, 313}, kDarkGrey,
             guiFont);
        StatusHeading(dc, L"卸载状态", art, view.bold);
        ProgressBar(dc, art, view.progress);
    } else if (view.page == 2) {
        Text(dc, L"完成", RECT{75, 46, 100, 70}, kWhite, view.bold);
        DrawBitmapAt(dc, art.stepUnderline.get(), POINT{69, 69});
        Chevron(dc, kPageTwoChevron);
        Text(dc, L"卸载", RECT{25, 46, 50, 70}, kDarkGrey, guiFont);
        const std::wstring done = view.incomplete ? IncompleteRemovalText(view.productName)
                                                  : Format(L"", view.productName, L"卸载完成，单击“完成”退出。");
        Text(dc, done, RECT{25, 305, 450, 323}, kBlack, guiFont);
        StatusHeading(dc, L"完成状态", art, view.bold);
    }
}
